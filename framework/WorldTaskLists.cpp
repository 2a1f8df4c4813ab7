/*
 * Holds one shared copy of the world's four list pointers, replaced as a whole on publishing, and
 * suspends or resumes those that are not null.
 */
#include "framework/WorldTaskLists.h"

#include "engine/stage/Task.h"

namespace {

TWorldTaskLists gLists;

} // namespace

const TWorldTaskLists& WorldTaskLists() { return gLists; }

void PublishWorldTaskLists(const TWorldTaskLists& lists) { gLists = lists; }

void SuspendWorldTaskLists(bool suspended) {
    for (TTaskList* list : {gLists.timers, gLists.events, gLists.entities, gLists.players}) {
        if (list)
            list->SetSuspended(suspended);
    }
}
