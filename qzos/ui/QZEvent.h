// Touch hand-over between one-by-one touch listeners: a button inside a scrolling list gives a
// dragging finger to the list.
#pragma once

namespace eng {
class EventListenerTouchOneByOne;
class Node;
class Touch;
} // namespace eng

// Moves a touch in progress from `oldOwner` to `newOwner`. The new owner is first asked, as if the
// touch had just gone down at its start point; when it refuses, the touch is left where it was.
// Otherwise the old owner gets a touch-cancelled, the claim moves over, and the new owner sees the
// touch move to its previous and then its current point. True when the touch changed hands.
bool qz_eventChangeOwner(eng::EventListenerTouchOneByOne* newOwner, eng::Touch* touch,
                         eng::EventListenerTouchOneByOne* oldOwner);

// The first one-by-one touch listener registered for `node` with scene-graph priority, or null.
eng::EventListenerTouchOneByOne* qz_eventGetSceneGraphPriorityOneByOneListener(const eng::Node* node);
