// The meta pages that open over any screen — shop, life refill and daily sign-in — made known to the
// lives-and-currency display, whose buttons open them. The application shell calls
// registerMetaPages() once at start, before the first map is built.
#pragma once

void registerMetaPages();
