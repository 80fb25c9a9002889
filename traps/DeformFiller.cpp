/*
 * Shows or counts a filler's segments through weak references, skipping destroyed ones; the count
 * reads each segment's own active flag, not its parents'.
 */
#include "traps/DeformFiller.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

void DeformFiller::ShowAllSegments() {
    for (auto& s : fillerSegments)
        if (eng::Transform* t = s.get()) t->gameObject().SetActive(true);
}

int DeformFiller::visibleSegmentCount() const {
    int n = 0;
    for (auto& s : fillerSegments)
        if (eng::Transform* t = s.get(); t && t->gameObject().activeSelf()) ++n;
    return n;
}
