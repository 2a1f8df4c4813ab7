/*
 * Compiles the text source of response, pose, video and teaching-rule tables into binary
 * resources. CompileTables splits the text into lines and runs one compiler over them: a "table"
 * line opens a table, the lines after it are checked and collected as records, and the next
 * "table" line or the end of the text writes the collected table out. Each table header decides
 * how its records are read and, for the tables tied to a VIN, which response ids they may use.
 * Errors end the compilation through Fail, which names the source place; the caller's set is
 * replaced only when the whole text has compiled.
 */
#include "devtools/disc/TableText.h"

#include "entities/RuleBucketTable.h"
#include "entities/VINTables.h"
#include "framework/VideoCatalogue.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <set>

namespace disc {

// The VINs of the three games, with the levels each plays and its block of response ids, both ends
// included. The header and response checks below measure against these rows, so a changed bound
// changes which source tables compile.
const std::vector<TVinInfo>& KnownVINs() {
    static const std::vector<TVinInfo> kVINs = {
        {1, 0, "Maiden", 1, 5, 1001, 1054},
        {2, 0, "Albatross", 1, 8, 1, 88},
        {3, 0, "Viking", 6, 8, 2001, 2033},
        {4, 0, "Face", 9, 10, 3001, 3039},
        {5, 0, "Wooden", 9, 10, 4001, 4044},
        {6, 0, "Board", 1, 10, 1005001, 1005041},
        {12, 1, "Child", 1, 5, 300001, 300041},
        {13, 1, "Hyena", 1, 8, 301001, 301082},
        {14, 1, "Villager", 6, 8, 302001, 302037},
        {15, 1, "Animal", 9, 10, 303001, 303037},
        {16, 1, "Expert Helper", 9, 10, 304001, 304038},
        {6, 1, "Board", 1, 10, 1205001, 1205022},
        {7, 2, "Samurai", 1, 5, 100001, 100035},
        {8, 2, "Geisha", 6, 8, 101001, 101037},
        {9, 2, "Dragon", 9, 10, 102001, 102037},
        {10, 2, "Monkey", 1, 8, 103001, 103066},
        {11, 2, "TurtleAndFrog", 9, 10, 104001, 104037},
        {6, 2, "Board", 1, 10, 1105001, 1105023},
    };
    return kVINs;
}

// Looks up by the pair, because a number alone is ambiguous: VIN 6 has a row in games 0, 1 and 2,
// each with its own response block. The pointer refers to the static table and stays valid; a pair
// without a row gives null, which the caller must check.
const TVinInfo* FindVIN(int32_t vin, int32_t game) {
    for (const TVinInfo& info : KnownVINs()) {
        if (info.vin == vin && info.game == game)
            return &info;
    }
    return nullptr;
}

namespace {

// The open table's header. Type 0 means that no table is open: Run then refuses records and Finish
// writes nothing.
struct THeader {
    uint32_t type = 0;
    // Set for the table types whose header has vin= and game=. It stays null for 'vib ', 'blb '
    // and 'teb ', so their records must not go through Response, which dereferences it.
    const TVinInfo* vin = nullptr;
    // Both ends are included. Used by 'TER ', 'TCR ' and 'teb ', which are written once per level.
    int16_t firstLevel = 0;
    int16_t lastLevel = 0;
    // For 'teb ' this is the base to which the level is added.
    int32_t id = 0; // 'vib ' and 'blb '
    TSourcePlace place;
};

// Takes the game's name or its digit. There is no return after Fail, so this relies on Fail not
// returning.
int32_t GameNumber(const TSourcePlace& place, const std::string& word) {
    if (word == "morris" || word == "0")
        return 0;
    if (word == "mancala" || word == "1")
        return 1;
    if (word == "gomoku" || word == "2")
        return 2;
    Fail(place, "unknown game \"" + word + "\" (morris, mancala or gomoku)");
}

// Reads "3-7" as {3, 7} and a lone "5" as {5, 5}. Equal ends are accepted, descending ones are
// refused.
std::pair<int32_t, int32_t> ParseRange(const TSourcePlace& place, const std::string& word, const std::string& what) {
    // The search starts at the second character so that a leading minus sign is not taken for the
    // separator: "-3" is the single number -3.
    const size_t dash = word.find('-', 1);
    if (dash == std::string::npos) {
        const int32_t one = ParseInt(place, word, what);
        return {one, one};
    }
    const int32_t from = ParseInt(place, word.substr(0, dash), what);
    const int32_t to = ParseInt(place, word.substr(dash + 1), what);
    if (to < from)
        Fail(place, what + " \"" + word + "\" runs backwards");
    return {from, to};
}

// One record line's fields: exactly `positional` plain words first (else "expected <form>"), then
// key=value options among `keys`, each read as a number with its default.
class TFields {
public:
    // Counts the leading words that are quoted or have no '=' and requires exactly `positional` of
    // them. A quoted title such as "a=b" therefore still counts as a plain word. For a header line
    // the count includes the word "table" itself, so "table TER vin=1" has two.
    TFields(const TSourceLine& line, size_t positional, const std::string& form, const std::vector<std::string>& keys)
            : mLine(line) {
        size_t plain = 0;
        while (plain < line.words.size() && (line.quoted[plain] || line.words[plain].find('=') == std::string::npos))
            ++plain;
        if (plain != positional)
            Fail(line.place, "expected " + form);
        mOptions = Options(line, positional, keys);
    }
    const TSourcePlace& Place() const { return mLine.place; }
    const std::string& Word(size_t index) const { return mLine.words[index]; }
    bool Has(const std::string& key) const { return mOptions.count(key) != 0; }
    // Throws std::out_of_range for an absent key, so callers test Has first.
    const std::string& Text(const std::string& key) const { return mOptions.at(key); }
    // The fallback applies only when the key is absent; a value that is present goes through
    // ParseInt with the key as its description.
    int32_t Int(const std::string& key, int32_t fallback) const {
        const auto it = mOptions.find(key);
        return it == mOptions.end() ? fallback : ParseInt(mLine.place, it->second, key);
    }
    // The share of the response's units, its exclusive units and its extra value, which every
    // response record carries.
    void Units(int32_t& share, int32_t& exclusive, int32_t& extra) const {
        share = Int("share", 50);
        exclusive = Int("exclusive", 0);
        extra = Int("extra", 0);
    }

private:
    // A reference, not a copy: the source line must outlive this object.
    const TSourceLine& mLine;
    std::map<std::string, std::string> mOptions;
};

// Holds one open table at a time: mHeader plus one record list per table type, of which only the
// list matching the header's type is filled before Finish empties them all.
class TCompiler {
public:
    TCompiler(const TEnumNames& names, TTableSet& out) : mNames(names), mOut(out) {}

    // Finish must come before StartTable, since StartTable overwrites the header that Finish needs
    // for the ids and the error place. The last table has no "table" line after it, hence the
    // final Finish. The first word is read unchecked, so each line must hold at least one word.
    void Run(const std::vector<TSourceLine>& lines) {
        for (const TSourceLine& line : lines) {
            if (line.words[0] == "table") {
                Finish();
                StartTable(line);
            } else if (mHeader.type == 0) {
                Fail(line.place, "a record before the first \"table\" line");
            } else {
                Record(line);
            }
        }
        Finish();
    }

private:
    // Resolves a word in three ways: one starting with 'k' is looked up as an enum name and fails
    // if unknown, "none" gives kNoResponseId, and the rest is parsed as a number. A name whose
    // value is 0 still counts as found, because the test is on the lookup and not on the value.
    int32_t Value(const TSourcePlace& place, const std::string& word, const std::string& what) const {
        if (!word.empty() && word[0] == 'k') {
            if (const auto value = mNames.Find(word))
                return *value;
            Fail(place, "unknown " + what + " name \"" + word + "\"");
        }
        if (word == "none")
            return kNoResponseId;
        return ParseInt(place, word, what);
    }

    // A response that the table's VIN itself gives: its id must lie in that VIN's block, or be
    // "none". For game 0's Maiden, 1001 and 1054 pass and 1055 fails. Needs a header with a VIN.
    int32_t Response(const TSourcePlace& place, const std::string& word) const {
        const int32_t id = Value(place, word, "response");
        if (id == kNoResponseId)
            return id;
        if (id < mHeader.vin->firstResponse || id > mHeader.vin->lastResponse) {
            Fail(place, "response " + std::to_string(id) + " is outside " + mHeader.vin->name + "'s block " +
                            std::to_string(mHeader.vin->firstResponse) + "-" + std::to_string(mHeader.vin->lastResponse));
        }
        return id;
    }

    void StartTable(const TSourceLine& line) {
        if (line.words.size() < 2)
            Fail(line.place, "\"table\" needs a type");
        // The source spells types without the trailing blank; the four-character codes carry it.
        static const std::map<std::string, uint32_t> kTypes = {
            {"TER", 'TER '}, {"TCR", 'TCR '}, {"TRR", 'TRR '}, {"TRC", 'TRC '}, {"TLP", 'TLP '},
            {"TTR", 'TTR '}, {"vib", 'vib '}, {"blb", 'blb '}, {"teb", 'teb '},
        };
        const auto type = kTypes.find(line.words[1]);
        if (type == kTypes.end())
            Fail(line.place, "unknown table type \"" + line.words[1] + "\"");
        // Starts from an empty header so that no VIN, level or id of the previous table shows
        // through in types that do not set them.
        mHeader = THeader{};
        mHeader.type = type->second;
        mHeader.place = line.place;
        if (mHeader.type == 'vib ' || mHeader.type == 'blb ') {
            const TFields options(line, 2, "table <type> id=<id>", {"id"});
            if (!options.Has("id"))
                Fail(line.place, "the table needs id=");
            mHeader.id = options.Int("id", 0);
            return;
        }
        // One 'teb ' line gives a table per level with id base + level: base=100 levels=1-3 makes
        // 101, 102 and 103.
        if (mHeader.type == 'teb ') {
            const TFields options(line, 2, "table teb base=<id> levels=<levels>", {"base", "levels"});
            if (!options.Has("base") || !options.Has("levels"))
                Fail(line.place, "the table needs base= and levels=");
            mHeader.id = options.Int("base", 0);
            const auto [from, to] = ParseRange(line.place, options.Text("levels"), "levels");
            if (from < 1 || to > 10)
                Fail(line.place, "teaching rules are for levels 1-10, not " + options.Text("levels"));
            mHeader.firstLevel = int16_t(from);
            mHeader.lastLevel = int16_t(to);
            return;
        }
        // Event and reaction tables exist per level; the other VIN tables are written once per VIN
        // and game, and their header does not list levels= among its options.
        const bool levelled = mHeader.type == 'TER ' || mHeader.type == 'TCR ';
        const TFields options(line, 2, "table <type> vin=<vin> game=<game>" + std::string(levelled ? " levels=<levels>" : ""),
                              levelled ? std::vector<std::string>{"vin", "game", "levels"}
                                       : std::vector<std::string>{"vin", "game"});
        if (!options.Has("vin") || !options.Has("game") || (levelled && !options.Has("levels")))
            Fail(line.place, levelled ? "the table needs vin=, game= and levels=" : "the table needs vin= and game=");
        const int32_t vin = options.Int("vin", 0);
        const int32_t game = GameNumber(line.place, options.Text("game"));
        mHeader.vin = FindVIN(vin, game);
        if (!mHeader.vin)
            Fail(line.place, "game " + options.Text("game") + " has no VIN " + std::to_string(vin));
        if (levelled) {
            const auto [from, to] = ParseRange(line.place, options.Text("levels"), "levels");
            // The whole range must lie within the levels this VIN plays. For Viking, levels 6 to
            // 8, "6-8" passes while "5-7" fails.
            if (from < mHeader.vin->firstLevel || to > mHeader.vin->lastLevel) {
                Fail(line.place, std::string(mHeader.vin->name) + " plays levels " + std::to_string(mHeader.vin->firstLevel) +
                                     "-" + std::to_string(mHeader.vin->lastLevel) + ", not " + options.Text("levels"));
            }
            mHeader.firstLevel = int16_t(from);
            mHeader.lastLevel = int16_t(to);
        }
    }

    // Parses one line according to the open table's type, checks it and adds it to that type's
    // list. Nothing is encoded here, because a table's records are only complete at Finish.
    void Record(const TSourceLine& line) {
        const TSourcePlace& at = line.place;
        switch (mHeader.type) {
        case 'TER ': {
            const TFields f(
                line, 2, "<event> <response> [key=value ...]",
                {"mask", "weight", "share", "exclusive", "extra", "group", "after", "vom", "start", "delay", "advisor"});
            std::array<int32_t, kEventResponseRecordWords> words{};
            CEventResponse r(words);
            r.mEventId = Value(at, f.Word(0), "event");
            r.mResponseId = Response(at, f.Word(1));
            r.mSequenceMask = f.Int("mask", 1);
            r.mWeight = f.Int("weight", 1);
            f.Units(r.mShare, r.mExclusiveUnits, r.mExtraValue);
            r.mGroupMask = f.Int("group", 0);
            // Read with Value and not Response, so the response to follow may lie outside this
            // VIN's block.
            r.mPrerequisiteId = f.Has("after") ? Value(at, f.Text("after"), "response") : kNoResponseId;
            r.mVOMFlagCondition = f.Int("vom", 0);
            r.mStartMode = f.Int("start", 0);
            r.mStartDelay = f.Int("delay", 0);
            r.mAdvisorFlag = f.Int("advisor", 0);
            CheckWeight(at, r.mWeight);
            if (r.mSequenceMask == 0)
                Fail(at, "sequence mask 0: the response could never take a position");
            // The mask defaults to 1, so a line with after= must also give a mask= other than 1.
            // For example, after=1002 alone fails here, and after=1002 mask=2 passes.
            if (r.mPrerequisiteId != kNoResponseId && r.mSequenceMask == 1)
                Fail(at, "a response that must follow another cannot take only the first position (mask 1)");
            if (r.mVOMFlagCondition < 0 || r.mVOMFlagCondition > 2)
                Fail(at, "vom must be 0, 1 or 2");
            if (r.mStartMode != 0 && r.mStartMode != 1)
                Fail(at, "start must be 0 or 1");
            if (r.mStartDelay < 0)
                Fail(at, "delay must not be negative");
            mEvents.push_back(r);
            break;
        }
        case 'TCR ': {
            const TFields f(line, 3, "<event> <trigger response> <response> [key=value ...]",
                            {"weight", "share", "exclusive", "extra", "advisor", "group"});
            std::array<int32_t, kReactionRecordWords> words{};
            CReactionResponse r(words);
            r.mEventId = Value(at, f.Word(0), "event");
            // The trigger is not held to this VIN's block; only the answering response on the next
            // line is.
            r.mTriggerResponseId = Value(at, f.Word(1), "response");
            r.mResponseId = Response(at, f.Word(2));
            r.mWeight = f.Int("weight", 1);
            f.Units(r.mShare, r.mExclusiveUnits, r.mExtraValue);
            r.mAdvisorFlag = f.Int("advisor", 0);
            r.mGroupMask = f.Int("group", 0);
            CheckWeight(at, r.mWeight);
            mReactions.push_back(r);
            break;
        }
        case 'TRR ': {
            const TFields f(line, 1, "<response> delay=<ms> range=<ms> [key=value ...]",
                            {"delay", "range", "due", "share", "exclusive", "extra"});
            if (!f.Has("delay") || !f.Has("range"))
                Fail(at, "an idle action needs delay= and range=");
            CRandomResponse r(Response(at, f.Word(0)), 0, 0, 0, f.Int("delay", 0), f.Int("range", 0), f.Int("due", 0));
            // Replaces the share, exclusive and extra values given at construction, so that the
            // common defaults, such as a share of 50, hold here too.
            f.Units(r.mShare, r.mExclusiveUnits, r.mExtraValue);
            if (r.mBaseDelay < 0 || r.mRandomRange < 0)
                Fail(at, "delay and range must not be negative");
            mRandoms.push_back(r);
            break;
        }
        case 'TRC ': {
            const TFields f(line, 1, "<response> chance=<percent> [key=value ...]", {"chance", "share", "exclusive", "extra"});
            if (!f.Has("chance"))
                Fail(at, "a click response needs chance=");
            CClickResponse r(Response(at, f.Word(0)), 0, 0, 0, f.Int("chance", 0));
            f.Units(r.mShare, r.mExclusiveUnits, r.mExtraValue);
            if (r.mChance <= 0 || r.mChance > 100)
                Fail(at, "chance " + std::to_string(r.mChance) + " is outside 1..100");
            // The sum runs over all lines of this table and may reach 100 but not pass it: 60 and
            // 30 are accepted, and a further 20 makes 110 and fails at that third line.
            mChanceSum += r.mChance;
            if (mChanceSum > 100)
                Fail(at, "the click chances add up to " + std::to_string(mChanceSum) + ", more than 100");
            mClicks.push_back(r);
            break;
        }
        case 'TLP ': {
            const TFields f(line, 3, "<response> <from pose>-<to pose> <anim>,<anim>|<anim>", {});
            CPoseAnimationRecord record;
            record.mResponseId = Response(at, f.Word(0));
            const auto [from, to] = Poses(at, f.Word(1));
            record.mAnimation.mFromPose = from;
            record.mAnimation.mToPose = to;
            size_t start = 0;
            const std::string& text = f.Word(2);
            // Bars separate alternative lists and commas the ids within one. "10,11|12" first
            // gives "10,11" (start 0, bar at 5), then "12" from start 6, so the record gets the
            // sequences {10, 11} and {12}. When no bar is left, npos as the length takes the rest
            // of the text.
            while (true) {
                const size_t bar = text.find('|', start);
                const std::vector<int32_t> ids = AnimList(at, text.substr(start, bar == std::string::npos ? bar : bar - start));
                // Refers to the sequence already inside the list, so the ids below are appended in
                // place.
                CAnimSequence& sequence = record.mAnimation.mSequences.Append(CAnimSequence{})->value;
                for (int32_t id : ids)
                    sequence.Append(id);
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            mPoses.push_back(std::move(record));
            break;
        }
        case 'TTR ': {
            const TFields f(line, 2, "<from pose>-<to pose> <anim>,<anim>", {});
            CVINTransition transition;
            const auto [from, to] = Poses(at, f.Word(0));
            transition.mKey = CVINTransitionKey(from, to);
            for (int32_t id : AnimList(at, f.Word(1)))
                transition.mAnimations.Append(id);
            mTransitions.push_back(std::move(transition));
            break;
        }
        case 'vib ': {
            const TFields f(line, 2, "<video id> \"title\"", {});
            TVideoEntry entry;
            entry.id = ParseInt(at, f.Word(0), "video id");
            const std::string& title = f.Word(1);
            if (entry.id < 7000 || entry.id > 7100)
                Fail(at, "video id " + std::to_string(entry.id) + " is outside 7000..7100");
            // Has to precede the copy below, which does not check the size of its destination
            // itself.
            if (title.size() > 511)
                Fail(at, "the title is longer than 511 bytes");
            // The title, zero-padded, in the entry's free bytes.
            std::copy(title.begin(), title.end(), entry.extra.begin());
            mVideos.push_back(entry);
            break;
        }
        case 'blb ': {
            const TFields f(line, 2, "<level> <video id>", {});
            const int32_t level = ParseInt(at, f.Word(0), "level");
            const int32_t video = ParseInt(at, f.Word(1), "video id");
            if (level < 1 || level > 10)
                Fail(at, "level " + std::to_string(level) + " is outside 1..10");
            if (video < 7000 || video > 7100)
                Fail(at, "video id " + std::to_string(video) + " is outside 7000..7100");
            mOffers.push_back({int16_t(level), video});
            break;
        }
        case 'teb ': {
            const TFields f(
                line, 2, "<A|B> <event> [key=value ...]",
                {"bucket", "chance", "required", "excluded", "user", "run", "quick", "catalogue", "video", "videochance"});
            TTeachingRuleRecord record;
            if (f.Word(0) != "A" && f.Word(0) != "B")
                Fail(at, "a rule is for table A (after the child's move) or B (after the computer's)");
            // The selector tells the two rule tables apart within one resource and is also half of
            // the key under which bucket sizes are counted.
            record.mSelector = f.Word(0) == "A" ? 0 : 0x7FFFFFFF;
            TRule& rule = record.mRule;
            rule.mEventId = Value(at, f.Word(1), "event");
            rule.mBucket = int16_t(f.Int("bucket", 0));
            rule.mChance = int16_t(f.Int("chance", 100));
            // An absent condition is stored as kEmptyRuleId and not as 0, so that event 0 can
            // still be named as a condition.
            rule.mRequiredEvent = f.Has("required") ? Value(at, f.Text("required"), "event") : kEmptyRuleId;
            rule.mExcludedEvent = f.Has("excluded") ? Value(at, f.Text("excluded"), "event") : kEmptyRuleId;
            rule.mUserMaximum = int16_t(f.Int("user", 0));
            rule.mRunMaximum = int16_t(f.Int("run", 0));
            rule.mGameFlag = int16_t(f.Int("quick", 1));
            rule.mChooseFromCatalogue = int16_t(f.Int("catalogue", 0));
            rule.mVideoId = f.Int("video", 0);
            rule.mVideoChance = int16_t(f.Int("videochance", 0));
            if (rule.mBucket < 0 || rule.mBucket >= kRuleBucketCount)
                Fail(at, "bucket " + std::to_string(rule.mBucket) + " is outside 0..15");
            if (rule.mChance < 0 || rule.mChance > 100 || rule.mVideoChance < 0 || rule.mVideoChance > 100)
                Fail(at, "a chance lies in 0..100");
            // Video id 0 is the default and means that no video is named, so it is exempt from the
            // range.
            if (rule.mVideoId != 0 && (rule.mVideoId < 7000 || rule.mVideoId > 7100))
                Fail(at, "video id " + std::to_string(rule.mVideoId) + " is outside 7000..7100");
            // Counts per table and bucket, so A and B can each fill the same bucket number. A
            // missing entry starts at 0 and is raised before the comparison: exactly
            // kRulesPerBucket rules fit, and the next one fails at its own line.
            if (++mBucketCounts[{record.mSelector, rule.mBucket}] > kRulesPerBucket)
                Fail(at,
                     "bucket " + std::to_string(rule.mBucket) + " holds more than " + std::to_string(kRulesPerBucket) + " rules");
            mRules.push_back(record);
            break;
        }
        }
    }

    static void CheckWeight(const TSourcePlace& at, int32_t weight) {
        if (weight <= 0)
            Fail(at, "weight " + std::to_string(weight) + " must be greater than 0");
    }

    // Splits at the first dash: "2-5" gives {2, 5}. Unlike a level range, a single number is
    // refused, and the second pose may be lower than the first, as in "5-2".
    static std::pair<int32_t, int32_t> Poses(const TSourcePlace& at, const std::string& word) {
        const size_t dash = word.find('-');
        if (dash == std::string::npos)
            Fail(at, "poses \"" + word + "\" are not of the form <from>-<to>");
        return {ParseInt(at, word.substr(0, dash), "from pose"), ParseInt(at, word.substr(dash + 1), "to pose")};
    }

    // Splits at commas, keeping the order and any repeats: "7,8,7" gives three ids.
    std::vector<int32_t> AnimList(const TSourcePlace& at, const std::string& text) {
        std::vector<int32_t> ids;
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            const int32_t id = ParseInt(at, text.substr(start, comma == std::string::npos ? comma : comma - start), "'ANIM' id");
            ids.push_back(id);
            // Notes the id with the line that used it, once per mention, so that whoever receives
            // the set can trace an animation id back to its source. This happens while parsing,
            // before the table itself is emitted.
            mOut.animReferences.push_back({id, at});
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return ids;
    }

    // Adds a finished resource unless the same type and id was already emitted. The error points
    // at the table's header line, so mHeader must still be that of the table being written.
    void Emit(uint32_t type, int32_t id, std::vector<uint8_t> bytes) {
        if (!mSeen.insert({type, id}).second)
            Fail(mHeader.place, "this table (id " + std::to_string(id) + ") was already given");
        mOut.resources.push_back({type, id, std::move(bytes), mHeader.place});
    }

    // Encodes the open table, if there is one, and clears the state for the next. A header without
    // records still yields a resource, built from an empty list.
    void Finish() {
        const TVinInfo* vin = mHeader.vin;
        switch (mHeader.type) {
        case 'TER ':
            // Each level in the range gets its own resource with the same records; levels=1-3
            // emits three. A later table for the same VIN and game with levels=3-5 then fails at
            // level 3 as a duplicate.
            for (int16_t level = mHeader.firstLevel; level <= mHeader.lastLevel; ++level) {
                Emit('TER ', LevelTableId(vin->vin, vin->game, level), WriteEventResponseTable(mEvents));
                // The records are also kept unencoded, one entry per level, next to the encoded
                // resource.
                mOut.eventTables.push_back({vin->vin, vin->game, level, mEvents, mHeader.place});
            }
            break;
        case 'TCR ':
            for (int16_t level = mHeader.firstLevel; level <= mHeader.lastLevel; ++level)
                Emit('TCR ', LevelTableId(vin->vin, vin->game, level), WriteReactionTable(mReactions));
            break;
        case 'TRR ': Emit('TRR ', VINTableId(vin->vin, vin->game), WriteRandomActionTable(mRandoms)); break;
        case 'TRC ': Emit('TRC ', VINTableId(vin->vin, vin->game), WriteClickTable(mClicks)); break;
        case 'TLP ': Emit('TLP ', PoseTableId(vin->vin, vin->game), WritePoseAnimationTable(mPoses)); break;
        case 'TTR ': Emit('TTR ', PoseTableId(vin->vin, vin->game), WriteTransitionTable(mTransitions)); break;
        case 'vib ': Emit('vib ', mHeader.id, EncodeVideoList(mVideos, true)); break;
        case 'blb ': Emit('blb ', mHeader.id, EncodeVideoLevels(mOffers, true)); break;
        case 'teb ':
            for (int16_t level = mHeader.firstLevel; level <= mHeader.lastLevel; ++level)
                Emit('teb ', mHeader.id + level, WriteTeachingRuleTable(mRules));
            break;
        default: break;
        }
        // The lists and counters belong to a single table. Without the clearing, a second table of
        // the same type would also contain the first one's records, and its click chances and
        // bucket counts would start too high.
        mHeader = THeader{};
        mEvents.clear();
        mReactions.clear();
        mRandoms.clear();
        mClicks.clear();
        mPoses.clear();
        mTransitions.clear();
        mVideos.clear();
        mOffers.clear();
        mRules.clear();
        mBucketCounts.clear();
        mChanceSum = 0;
    }

    const TEnumNames& mNames;
    TTableSet& mOut;
    THeader mHeader;
    // The types and ids emitted so far. Finish leaves this alone, since duplicates are sought
    // across tables; it lasts as long as the compiler, which is one CompileTables call.
    std::set<std::pair<uint32_t, int32_t>> mSeen;
    std::vector<CEventResponse> mEvents;
    std::vector<CReactionResponse> mReactions;
    std::vector<CRandomResponse> mRandoms;
    std::vector<CClickResponse> mClicks;
    std::vector<CPoseAnimationRecord> mPoses;
    std::vector<CVINTransition> mTransitions;
    std::vector<TVideoEntry> mVideos;
    std::vector<TVideoLevel> mOffers;
    std::vector<TTeachingRuleRecord> mRules;
    // Number of rules by selector and bucket in the open 'teb ' table.
    std::map<std::pair<int32_t, int16_t>, int32_t> mBucketCounts;
    int32_t mChanceSum = 0;
};

} // namespace

// Adds the tables of one source text to `out`, keeping what it already holds, so several files can
// be compiled into one set.
void CompileTables(const std::string& text, const std::string& fileName, const TEnumNames& names, TTableSet& out) {
    // Works on a copy, because animation references and resources are added while later lines can
    // still fail. If an exception leaves this function, `out` is as it was before the call.
    TTableSet compiled = out;
    TCompiler(names, compiled).Run(SplitSource(text, fileName));
    out = std::move(compiled);
}

} // namespace disc
