// A "be" script block as an entry of a pack may hold it: parsed on its own,
// every record and list of a parsed block walked inside the block's buffer,
// then the same block read as the mission library of a career, whose events
// must hold only values that index their tables, and whose rules and texts
// run over every event.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/game_app.h"
#include "fuzz/fuzz_support.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "menus/career_texts.h"
#include "packbuild/script_block_writer.h"
#include "sim/script_block.h"

namespace {

// The block's buffer, which every array must lie in.
struct Span {
    const uint8_t* first;
    const uint8_t* end;

    template <typename T>
    bool holds(const T* p, int32_t count) const {
        if (count == 0) {
            return true;
        }
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        return count > 0 && p != nullptr && b >= first && b + static_cast<size_t>(count) * sizeof(T) <= end;
    }
};

// Reads every value a record points at, so that the sanitizers see the reads.
int64_t sum(const int16_t* values, int32_t count) {
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += values[i];
    }
    return total;
}

void walk(const sim::ScriptBlock& b) {
    const auto* start = static_cast<const uint8_t*>(b.buffer);
    const Span span{start, start + (b.bufferSize > 0 ? b.bufferSize : 0)};
    int64_t total = 0;
    FUZZ_CHECK(span.holds(b.wpRecords, b.wpCount));
    for (int32_t i = 0; i < b.wpCount; ++i) {
        const sim::WpRecord& r = b.wpRecords[i];
        FUZZ_CHECK(span.holds(r.listA, r.listACount) && span.holds(r.listB, r.listBCount));
        FUZZ_CHECK(span.holds(r.points, r.pointCount));
        total += sum(r.listA, r.listACount) + sum(r.listB, r.listBCount);
        for (int32_t p = 0; p < r.pointCount; ++p) {
            total += r.points[p].value;
        }
    }
    FUZZ_CHECK(span.holds(b.caRecords, b.caCount));
    for (int32_t i = 0; i < b.caCount; ++i) {
        FUZZ_CHECK(span.holds(b.caRecords[i].values, b.caValueCount));
        total += sum(b.caRecords[i].values, b.caValueCount);
    }
    FUZZ_CHECK(span.holds(b.scRecords, b.scCount));
    for (int32_t i = 0; i < b.scCount; ++i) {
        const sim::ScRecord& r = b.scRecords[i];
        FUZZ_CHECK(span.holds(r.commands, r.commandCount));
        for (int32_t k = 0; k < r.commandCount; ++k) {
            FUZZ_CHECK(span.holds(r.commands[k].args, r.commands[k].argCount));
            total += sum(r.commands[k].args, r.commands[k].argCount);
        }
    }
    FUZZ_CHECK(span.holds(b.csRecords, b.csCount));
    for (int32_t i = 0; i < b.csCount; ++i) {
        const sim::CsRecord& r = b.csRecords[i];
        FUZZ_CHECK(span.holds(r.entries, r.entryCount));
        FUZZ_CHECK(span.holds(r.rulesA, r.ruleCountA) && span.holds(r.rulesB, r.ruleCountB));
        for (const auto& [rules, count] : {std::pair{r.rulesA, r.ruleCountA}, std::pair{r.rulesB, r.ruleCountB}}) {
            for (int32_t k = 0; k < count; ++k) {
                FUZZ_CHECK(span.holds(rules[k].values, rules[k].valueCount));
                total += sum(rules[k].values, rules[k].valueCount);
            }
        }
    }
    FUZZ_CHECK(total >= INT64_MIN / 2);  // the sum is only there to make the reads
}

bool isTrackText(int32_t t) {
    return (t >= 272 && t <= 281);
}

void checkEvent(const menus::Career& c, const menus::CareerEvent& e) {
    FUZZ_CHECK(e.objectiveType < menus::kObjectiveTypeCount);
    FUZZ_CHECK(e.opponents <= menus::kMaxOpponents);
    FUZZ_CHECK(isTrackText(e.trackText));
    FUZZ_CHECK(e.championshipCarText >= 328 && e.championshipCarText < 328 + menus::kCarCount);
    FUZZ_CHECK(e.awardedChampionship < menus::kChampionshipCount || e.awardedChampionship == menus::kNoChampionship);
    FUZZ_CHECK(e.allowedCarCount <= menus::kCarCount);
    for (int32_t k = 0; k < e.allowedCarCount; ++k) {
        FUZZ_CHECK(e.allowedCars[k] < menus::kCarCount);
    }
    for (const uint8_t next : e.nextEvents) {
        FUZZ_CHECK(next == menus::kNoEvent8 || next < c.eventCount);
    }
}

// The rules and texts over every event: what the career screens and the
// race may call for any of them.
void runRules(menus::Career& c) {
    for (int32_t i = 0; i < c.eventCount; ++i) {
        checkEvent(c, c.events[i]);
        menus::startCareerEvent(c, i, false, false);
        FUZZ_CHECK(c.app.raceSetup.raceTrack >= 1 && c.app.raceSetup.raceTrack <= 8);
        menus::formatEventObjective(c, i);
        menus::formatEventDescription(c, i);
        menus::eventCarListText(c, i);
        menus::formatResultLine1(c, i, nullptr);
        menus::prizeForPosition(c, 1);
    }
    for (int32_t i = 0; i < c.eventCount && i < 12; ++i) {
        menus::ensureOpenChampionship(c);
        menus::completeCareerEvent(c, i);
        FUZZ_CHECK(c.level >= 1 && c.level <= 5);
        FUZZ_CHECK(c.month >= 1 && c.month <= 12);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    sim::ScriptBlock block;
    const int32_t result = sim::parseScriptBlock(block, data, size);
    FUZZ_CHECK(result <= 0);
    if (result == sim::kScriptOk) {
        walk(block);
    }

    const packbuild::Bytes pack = packbuild::writeScriptPack({packbuild::Bytes(data, data + size)});
    fuzz::writeProgramFile("missionslib.bar", pack.data(), pack.size());
    fuzz::AppScope scope;
    core::GameApp& app = scope.app();
    app.career.reset(new menus::Career(app));
    FUZZ_CHECK(app.career != nullptr);
    menus::Career& career = *app.career;
    career.loadCareer();
    FUZZ_CHECK(career.eventCount == (result == sim::kScriptOk ? std::min(block.scCount, 100) : 0));
    runRules(career);
    return 0;
}
