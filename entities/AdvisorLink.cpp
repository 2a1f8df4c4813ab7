/*
 * Keeps one unowned advisor pointer; registering swaps it and hands back the previous one.
 */
#include "entities/AdvisorLink.h"

#include <utility>

namespace {
TAdvisorLink* gCurrentAdvisor = nullptr;
}

TAdvisorLink* CurrentAdvisor() { return gCurrentAdvisor; }

TAdvisorLink* SetCurrentAdvisor(TAdvisorLink* advisor) { return std::exchange(gCurrentAdvisor, advisor); }
