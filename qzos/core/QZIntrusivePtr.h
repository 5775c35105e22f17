// qzboost::intrusive_ptr: the framework's name for the engine's retaining pointer.
#pragma once

#include "engine/core/RefPtr.h"

namespace qzboost {

// Retains an engine object while holding it and releases it when letting go; a raw pointer given to
// it is retained (pass false as the second argument to adopt a reference instead).
template <class T>
using intrusive_ptr = eng::RefPtr<T>;

} // namespace qzboost
