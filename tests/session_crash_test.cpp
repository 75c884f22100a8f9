// A typical session crashed at every call, with every way a file system may
// write back what was not yet made durable: the shell and the module run
// in-process on the memory file system as the programs run them (entry, a
// hand-over to the questionnaire print menu and back, save, exit, and the
// clean end of the session that makes it all durable), the run is
// stopped at call n, and each subset of the operations then pending is kept
// (every subset where at most 12 are pending, a seeded sample of 20,000 where
// more are). After the next start's recovery the saved set and the working
// set are each whole, old or new, the control record is one the programs
// wrote and never newer than its working set, and a finished save or
// hand-over is never lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "module/module.h"
#include "module/module_loop.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "shell/shell.h"
#include "shell/shell_loop.h"
#include "storage/control_record.h"
#include "storage/record_file.h"
#include "support/capture_printer.h"
#include "support/memory_file_system.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using test::MemoryFileSystem;
using test::SimulatedCrash;

constexpr size_t kSample = 20000;
constexpr size_t kEveryUpTo = 12;

// REGULAR, the module, the whole entry sequence with the figures given (the
// economic assumptions, then the first answer of each entry screen), the
// questionnaire print menu and straight back, save and leave, exit.
std::vector<std::string> session_answers(const std::vector<std::string>& figures) {
    std::vector<std::string> a = {"", "2", "1", figures[0], figures[1], ""};
    const size_t answers_per_screen[] = {5, 3, 5, 5, 5};
    for (size_t screen = 0; screen < 5; ++screen) {
        a.push_back(figures[2 + screen]);
        for (size_t k = 1; k < answers_per_screen[screen]; ++k) a.push_back("");
    }
    for (const char* rest : {"4", "", "5", "5"}) a.push_back(rest);
    return a;
}

const std::vector<std::string> kEarlierFigures = {"6",     "25",   "3000",  "90000",
                                                  "15000", "8000", "100000"};
const std::vector<std::string> kNewFigures = {"7",     "28",    "4000",  "150000",
                                              "20000", "10000", "250000"};

// The session's token, which its hand-overs pass on; and the one a start
// made by hand with a forged hand-over has.
constexpr uint64_t kSessionToken = 0x5e55105e55105e55u;
constexpr uint64_t kForgedToken = 0xf0f0f0f0f0f0f0f0u;

// The session's first start recovers, each hand-over passes the files on,
// and the last program ends the session, as program_main does.
void run_session(MemoryFileSystem& fs, const std::vector<std::string>& answers) {
    FileSystemOverride use(fs);
    test::ScriptedConsole console(answers);
    test::CapturePrinter printer;
    voldrin::test::test_records().recover_files(kSessionToken);
    shell::Shell first{voldrin::test::test_records()};
    if (shell::run_screens(shell::Next::start_up, first, console, printer) !=
        shell::Next::start_module) {
        ADD_FAILURE() << "the shell did not start the module";
        return;
    }
    voldrin::test::test_records().hand_over_files();
    voldrin::test::test_records().resume_files(kSessionToken);
    Module m{voldrin::test::test_records()};
    run_module(m, console, printer);
    voldrin::test::test_records().hand_over_files();
    voldrin::test::test_records().resume_files(kSessionToken);
    shell::Shell last{voldrin::test::test_records()};
    if (shell::run_screens(shell::Next::start_up, last, console, printer) !=
        shell::Next::exit_program) {
        ADD_FAILURE() << "the shell did not end";
    }
    end_session_files();
}

using Set = std::vector<std::string>;

Set set_of(const MemoryFileSystem& fs, size_t first) {
    Set set;
    for (size_t i = first; i < first + 5; ++i)
        set.push_back(fs.data(kDataFileNames[i]).value_or(""));
    return set;
}
Set saved_set(const MemoryFileSystem& fs) {
    return set_of(fs, 0);
}
Set working_set(const MemoryFileSystem& fs) {
    return set_of(fs, 5);
}
std::string control(const MemoryFileSystem& fs) {
    return fs.data(kControlFileName).value_or("");
}

// What the session has done by the time it stops.
struct Progress {
    bool handover_done = false;
    bool save_done = false;
    std::set<std::string> controls_written;     // every control record so far, the first one too
    std::set<std::string> controls_since_save;  // from the start of the save on
};

// The records the journal gives the file in entries written since `start`,
// by where they are (each entry: the file's name, the record's length in four
// bytes, the record).
std::map<size_t, std::string> journal_entries(const MemoryFileSystem& fs,
                                              const MemoryFileSystem& start,
                                              const std::string& name, size_t length) {
    const std::string journal = fs.data(kJournalFileName).value_or("");
    const std::string before = start.data(kJournalFileName).value_or("");
    std::map<size_t, std::string> records;
    const size_t span = name.size() + 4 + length;
    for (size_t at = journal.find(name); at != std::string::npos; at = journal.find(name, at + 1)) {
        if (journal.size() - at < span) break;
        if (before.size() >= at + span && before.compare(at, span, journal, at, span) == 0)
            continue;
        records[at] = journal.substr(at + name.size() + 4, length);
    }
    return records;
}

struct Outcome {
    Set old_saved, new_saved, old_working, new_working;
    std::string handover_control;  // the record the hand-over writes with its working set
};

// The state after the next start's recovery, against what the session had
// done when it stopped; empty when it holds, else what is wrong. Every other
// next start is one made by hand as if handed over, with a token not the
// session's: it must recover as any start does.
std::string check_recovered(MemoryFileSystem& fs, const Outcome& o, const Progress& p) {
    fs.restart();
    fs.reset_counts();
    FileSystemOverride use(fs);
    static bool forged = false;
    forged = !forged;
    try {
        if (forged) {
            voldrin::test::test_records().resume_files(kForgedToken);
        } else {
            voldrin::test::test_records().recover_files();
        }
    } catch (const FatalError& e) {
        return "recovery reported " + e.text;
    }
    // A second start writes nothing (after a first one that wrote nothing it
    // finds the same and does the same).
    if (fs.calls(test::CallKind::write) + fs.calls(test::CallKind::remove) != 0) {
        fs.reset_counts();
        voldrin::test::test_records().recover_files();
        if (fs.calls(test::CallKind::write) + fs.calls(test::CallKind::remove) != 0) {
            return "the journal holds what the files lack: a second start wrote";
        }
    }
    const Set saved = saved_set(fs);
    const Set working = working_set(fs);
    const std::string record = control(fs);
    if (saved != o.old_saved && saved != o.new_saved) return "the saved set is mixed";
    if (working != o.old_working && working != o.new_working) return "the working set is mixed";
    if (p.save_done && saved != o.new_saved) return "a finished save is lost";
    if (p.handover_done && working != o.new_working) return "a finished hand-over is lost";
    if (!p.controls_written.count(record)) return "a control record nobody wrote";
    if (p.save_done && !p.controls_since_save.count(record)) {
        return "a control record older than the finished save";
    }
    if (decode_control_record(record).handover_code == handover_code::working_set &&
        working != o.new_working) {
        return "hand-over code 1 beside another working set";
    }
    return {};
}

struct Tally {
    long crash_points = 0;
    long repeated_points = 0;  // crashed as the point before
    long exhaustive_points = 0;
    long sampled_points = 0;
    long scenarios = 0;
    long distinct = 0;  // of them, those leaving a disk not checked before
    size_t most_pending = 0;
};

// The session from `start`, stopped at each of its calls in turn.
void crash_every_call(const MemoryFileSystem& start, Tally& tally) {
    const std::vector<std::string> answers = session_answers(kNewFigures);
    Outcome o;
    o.old_saved = saved_set(start);
    o.old_working = working_set(start);
    long calls = 0;
    {
        MemoryFileSystem fs(start);
        run_session(fs, answers);
        calls = fs.calls();
        o.new_saved = saved_set(fs);
        o.new_working = working_set(fs);
    }
    ASSERT_NE(o.new_saved, o.old_saved);
    ASSERT_NE(o.new_working, o.old_working);

    // The session stopped before each call, undisturbed: what it had done.
    struct Point {
        std::unique_ptr<MemoryFileSystem> fs;
        Progress progress;
    };
    std::vector<Point> points;
    Progress p;
    p.controls_written.insert(control(start));
    // A saved file the save changes: the save has begun once the journal has
    // its new record for it.
    size_t changed = 0;
    while (o.new_saved[changed] == o.old_saved[changed]) ++changed;
    const std::string changed_name = kDataFileNames[changed];
    bool save_started = false;
    size_t save_offset = 0;
    for (long at = 1; at <= calls + 1; ++at) {
        auto fs = std::make_unique<MemoryFileSystem>(start);
        if (at <= calls) fs->stop_at_call(at);
        try {
            run_session(*fs, answers);
        } catch (const SimulatedCrash&) {
        }
        const std::string record = control(*fs);
        p.controls_written.insert(record);
        // A control record is written once the journal has it, whether or
        // not its file has it yet.
        const auto controls_logged =
            journal_entries(*fs, start, kControlFileName, kControlRecordLength);
        for (const auto& [offset, logged] : controls_logged) p.controls_written.insert(logged);
        if (decode_control_record(record).handover_code == handover_code::working_set &&
            o.handover_control.empty()) {
            o.handover_control = record;
        }
        if (working_set(*fs) == o.new_working) p.handover_done = true;
        if (p.handover_done && !save_started) {
            for (const auto& [offset, logged] :
                 journal_entries(*fs, start, changed_name, o.new_saved[changed].size())) {
                if (logged == o.new_saved[changed]) {
                    save_started = true;
                    save_offset = offset;
                }
            }
        }
        if (save_started) {
            p.controls_since_save.insert(record);
            // and those logged after the save, whether or not their file has them yet
            for (auto it = controls_logged.upper_bound(save_offset); it != controls_logged.end();
                 ++it) {
                p.controls_since_save.insert(it->second);
            }
        }
        if (saved_set(*fs) == o.new_saved) p.save_done = true;
        points.push_back({std::move(fs), p});
    }
    ASSERT_FALSE(o.handover_control.empty());
    EXPECT_TRUE(p.handover_done);
    EXPECT_TRUE(p.save_done);

    std::vector<std::string> previous;
    for (long at = 1; at <= calls + 1; ++at) {
        MemoryFileSystem& fs = *points[static_cast<size_t>(at - 1)].fs;
        const Progress& progress = points[static_cast<size_t>(at - 1)].progress;
        const size_t pending = fs.pending();
        tally.most_pending = std::max(tally.most_pending, pending);
        ++tally.crash_points;
        // A call that wrote, created, removed or synced nothing (a read, an
        // open, a close) leaves the same operations pending, and the same
        // progress: the crashes there are those of the point before.
        std::vector<std::string> now = fs.pending_list();
        if (at > 1 && now == previous) {
            ++tally.repeated_points;
            continue;
        }
        previous = std::move(now);
        bool ok = true;
        long distinct = 0;
        tally.scenarios += test::crash_every_way(
            fs, static_cast<uint64_t>(at),
            [&](MemoryFileSystem& crashed, const std::vector<bool>& kept) {
                const std::string wrong = check_recovered(crashed, o, progress);
                if (wrong.empty()) return true;
                std::string ops;
                const std::vector<std::string> list = fs.pending_list();
                for (size_t i = 0; i < list.size(); ++i) {
                    ops += (kept[i] ? "\n  kept: " : "\n  lost: ") + list[i];
                }
                ADD_FAILURE() << wrong << ", stopped at call " << at << ops;
                return ok = false;
            },
            kEveryUpTo, kSample, &distinct);
        tally.distinct += distinct;
        (pending <= kEveryUpTo ? tally.exhaustive_points : tally.sampled_points) += 1;
        if (!ok) return;
    }
}

TEST(SessionCrash, EverySubsetOfPendingWritesLeavesWholeSetsAndNoFinishedSaveLost) {
    struct Start {
        const char* name;
        bool earlier_session;
    };
    for (const Start& start :
         {Start{"figures saved by an earlier session", true}, Start{"an empty directory", false}}) {
        SCOPED_TRACE(start.name);
        MemoryFileSystem fs;
        if (start.earlier_session) {
            run_session(fs, session_answers(kEarlierFigures));
            fs.crash(test::CrashMode::kill);  // all of it on the disk
            fs.restart();
        }
        fs.reset_counts();
        Tally tally;
        const auto began = std::chrono::steady_clock::now();
        crash_every_call(fs, tally);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf(
            "[ session  ] %s: %ld crash points (%ld as the one before, %ld with every subset, %ld "
            "sampled), at most %zu "
            "operations pending, %ld scenarios (%ld distinct disks checked) in %.1f s\n",
            start.name, tally.crash_points, tally.repeated_points, tally.exhaustive_points,
            tally.sampled_points, tally.most_pending, tally.scenarios, tally.distinct, seconds);
    }
}

}  // namespace
}  // namespace voldrin::module
