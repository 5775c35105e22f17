// Whether a callable handed to the timer or the helper can be empty, and whether it is.
#pragma once

#include <functional>
#include <type_traits>

namespace __vesk__::detail {

template <class F>
struct isStdFunction : std::false_type {};
template <class R, class... A>
struct isStdFunction<std::function<R(A...)>> : std::true_type {};

// Function pointers, member pointers and std::function can be empty; lambdas and other function
// objects cannot.
template <class F>
bool isEmptyCallable(const F& f) {
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || isStdFunction<F>::value)
        return !static_cast<bool>(f);
    else
        return false;
}

} // namespace __vesk__::detail
