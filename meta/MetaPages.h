// The meta pages that open over any screen — shop, life refill and daily sign-in — made known to the
// lives-and-currency display, whose buttons open them. The application shell calls
// registerMetaPages() once at start, before the first map is built.
#pragma once

void registerMetaPages();

namespace eng {
class Node;
}
#include <functional>

// The desktop's Esc, the phone's back key: while `page` is on stage, BACK runs `close` and goes no
// further (the page in front answers it first).
void closeOnBack(eng::Node* page, std::function<void()> close);
