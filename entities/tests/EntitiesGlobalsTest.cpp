// The event layer's reset clears the current advisor and the enumeration name tables.

#include "entities/EntitiesGlobals.h"

#include <gtest/gtest.h>

#include "entities/AdvisorLink.h"
#include "entities/EnumNameList.h"

namespace {

class SilentAdvisor final : public TAdvisorLink {
public:
    void RecordEvent(int32_t) override {}
};

TEST(EntitiesGlobals, ResetPutsBackAFreshProgramsState) {
    SilentAdvisor advisor;
    SetCurrentAdvisor(&advisor);
    BuildEnumNameTables(kEnumGameGomoku);
    ASSERT_EQ(gEnumNameTablesBuilt, 1);
    ASSERT_NE(gEventNames.Count(), 0);

    ResetEntitiesGlobals();

    EXPECT_EQ(CurrentAdvisor(), nullptr);
    EXPECT_EQ(gEnumNameTablesBuilt, 0);
    EXPECT_EQ(gEventNames.Count(), 0);
    EXPECT_EQ(gTraceVerbNames.Count(), 0);
}

} // namespace
