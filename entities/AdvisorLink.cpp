#include "entities/AdvisorLink.h"

namespace {
TAdvisorLink* gCurrentAdvisor = nullptr;
}

TAdvisorLink* CurrentAdvisor() { return gCurrentAdvisor; }

void SetCurrentAdvisor(TAdvisorLink* advisor) { gCurrentAdvisor = advisor; }
