#include "storage/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/program.h"
#include "storage/journal_codec.h"
#include "support/memory_file_system.h"
#include "support/test_records.h"

namespace voldrin {
namespace {

using test::CallKind;
using test::CrashMode;
using test::MemoryFileSystem;
using test::SimulatedCrash;
using Files = std::map<std::string, std::string>;

// The planner's two data sets in the order they are written, and the control
// record, a set of one.
const std::vector<std::pair<std::string, size_t>> kSavedSet = {
    {"LIFD.DAT", 44}, {"LIFE.DAT", 112}, {"LIFA.DAT", 140}, {"LIFB.DAT", 140}, {"LIFC.DAT", 98}};
const std::vector<std::pair<std::string, size_t>> kWorkingSet = {
    {"LIFI.DAT", 44}, {"LIFJ.DAT", 112}, {"LIFF.DAT", 140}, {"LIFG.DAT", 140}, {"LIFH.DAT", 98}};
const std::vector<std::pair<std::string, size_t>> kControlSet = {{"OPNS.CTR", 27}};

std::vector<RecordWrite> records_of(const std::vector<std::pair<std::string, size_t>>& files,
                                    char fill) {
    std::vector<RecordWrite> set;
    for (const auto& [name, length] : files) set.push_back({name, std::string(length, fill)});
    return set;
}

// A set write against an old state: each old file holds an old record and a
// tail the write must keep; one old file may be missing.
// The journal the write finds: none yet (the first commit in the directory),
// one that earlier commits left, or one so full that the write must
// checkpoint first, with the last commit's files not yet on the disk.
enum class Journal { none, earlier, full };

struct SetCase {
    std::string name;
    std::vector<std::pair<std::string, size_t>> files;
    std::string missing;  // a file of the set that does not exist yet
    Journal journal = Journal::none;
};

const SetCase kSetCases[] = {
    {"saved set", kSavedSet, ""},
    {"saved set, first save of LIFC.DAT", kSavedSet, "LIFC.DAT"},
    {"working set", kWorkingSet, ""},
    {"control record", kControlSet, ""},
    {"saved set, journal of earlier commits", kSavedSet, "", Journal::earlier},
    {"control record, journal of earlier commits", kControlSet, "", Journal::earlier},
    {"saved set, full journal", kSavedSet, "", Journal::full},
    {"control record, full journal", kControlSet, "", Journal::full},
};

const std::string kTail = "<tail kept after the record>";

long syncs(const MemoryFileSystem& fs) {
    return fs.calls(CallKind::sync) + fs.calls(CallKind::sync_directory);
}

// The other data set than the case's: its files are there before the write.
const std::vector<std::pair<std::string, size_t>>& other_set(const SetCase& c) {
    return c.files == kWorkingSet ? kSavedSet : kWorkingSet;
}

// How the journal is filled: sets of one with a whole record, then with a
// record of one byte.
struct Fill {
    int whole = 0;
    int small = 0;
};

// The other set's shortest file: its blocks are the smallest a set of one
// makes.
std::pair<std::string, size_t> shortest_of_other_set(const SetCase& c) {
    auto files = other_set(c);
    return *std::min_element(files.begin(), files.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
}

void fill(const SetCase& c, int whole, int small) {
    // Each record another than the one before: a record the journal holds
    // last for the file already is not logged again.
    const auto& [name, length] = other_set(c).front();
    for (int k = 0; k < whole; ++k)
        voldrin::test::test_records().write_records({{name, std::string(length, "fg"[k % 2])}});
    const auto [short_name, short_length] = shortest_of_other_set(c);
    for (int k = 0; k < small; ++k) {
        voldrin::test::test_records().write_records(
            {{short_name, std::string(short_length, "xy"[k % 2])}});
    }
}

// The directory before the write: the case's files, and for a case with a
// journal: a set of one and a commit of the other set, sets of one that fill
// the journal, all of it on the disk with the journal's blocks still live (the
// session goes on), then a commit of the other set whose files are only in
// the page cache.
void lay_out_with(MemoryFileSystem& fs, const SetCase& c, Fill f) {
    for (const auto& [name, length] : c.files) {
        if (name != c.missing) fs.put(name, std::string(length, 'o') + kTail);
    }
    fs.put("LIFZ.DAT", "not part of any set");
    // A program start: recovery first; the calls of the write are counted from 1.
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    if (c.journal != Journal::none) {
        // A set of one first, the journal's first record once the commit
        // after it (of the set's other files) logs it: small, so that the new
        // records after a checkpoint can leave it whole and spoil the next.
        const auto shortest = shortest_of_other_set(c);
        const std::string& short_name = shortest.first;
        voldrin::test::test_records().write_records(
            {{short_name, std::string(shortest.second, 's')}});
        std::vector<RecordWrite> rest = records_of(other_set(c), 'a');
        std::erase_if(rest, [&](const RecordWrite& w) { return w.path == short_name; });
        voldrin::test::test_records().write_records(rest);
        fill(c, f.whole, f.small);
        fs.crash(CrashMode::kill);
        fs.restart();
        voldrin::test::test_records().resume_files();
        voldrin::test::test_records().write_records(records_of(other_set(c), 'w'));
    }
    fs.reset_counts();
}

bool checkpoints(const SetCase& c, Fill f) {
    MemoryFileSystem fs;
    lay_out_with(fs, c, f);
    FileSystemOverride use(fs);
    voldrin::test::test_records().write_records(records_of(c.files, 'N'));
    return syncs(fs) > (c.files.size() > 1 ? 1 : 0);
}

// The fill after which the case's write checkpoints first.
Fill fill_for(const SetCase& c) {
    Fill f;
    if (c.journal != Journal::full) return f;
    while (!checkpoints(c, f)) ++f.whole;
    --f.whole;
    while (!checkpoints(c, f)) ++f.small;
    return f;
}

void lay_out(MemoryFileSystem& fs, const SetCase& c) {
    static std::map<std::string, Fill> fills;
    if (!fills.count(c.name)) fills[c.name] = fill_for(c);
    lay_out_with(fs, c, fills[c.name]);
}

// Every file but the case's own and the journal, as the layout left it.
Files others(const MemoryFileSystem& fs, const SetCase& c) {
    Files files = fs.listing();
    for (const auto& [name, length] : c.files) files.erase(name);
    files.erase(kJournalFileName);
    return files;
}

// A clean start after recovery: the journal holds nothing the files lack.
void expect_clean_start(MemoryFileSystem& fs) {
    FileSystemOverride use(fs);
    fs.reset_counts();
    voldrin::test::test_records().recover_files();
    EXPECT_EQ(fs.calls(CallKind::write) + fs.calls(CallKind::remove), 0)
        << "a start after recovery wrote";
}

// What each file of the set reads as: its data ("" when missing, which reads
// the same as empty).
Files contents(const MemoryFileSystem& fs, const SetCase& c) {
    Files files;
    for (const auto& [name, length] : c.files) files[name] = fs.data(name).value_or("");
    return files;
}

Files old_contents(const SetCase& c) {
    Files files;
    for (const auto& [name, length] : c.files) {
        files[name] = name == c.missing ? "" : std::string(length, 'o') + kTail;
    }
    return files;
}

Files new_contents(const SetCase& c) {
    Files files;
    for (const auto& [name, length] : c.files) {
        files[name] = std::string(length, 'N') + (name == c.missing ? "" : kTail);
    }
    return files;
}

// The calls of one undisturbed write of the set, of it and the clean end of
// the session after it, and the number of the call that commits it (the sync
// that makes the journal's block durable; 0 for a set of one).
struct Trace {
    long write_calls = 0;
    long calls = 0;
    long commit = 0;
};

// The write, then the end of the session, as a program does them.
void write_and_end(const SetCase& c) {
    voldrin::test::test_records().write_records(records_of(c.files, 'N'));
    end_session_files();
}

Trace trace_of(const SetCase& c) {
    MemoryFileSystem fs;
    lay_out(fs, c);
    FileSystemOverride use(fs);
    fs.reset_counts();
    voldrin::test::test_records().write_records(records_of(c.files, 'N'));
    Trace t;
    t.write_calls = fs.calls();
    if (c.files.size() > 1) {
        // The write's last sync: the files are written after it without one.
        const auto& log = fs.log();
        auto commit = std::find_if(log.rbegin(), log.rend(), [](CallKind k) {
            return k == CallKind::sync || k == CallKind::sync_directory;
        });
        t.commit = static_cast<long>(log.rend() - commit);
    }
    end_session_files();
    t.calls = fs.calls();
    return t;
}

// After the next start's recovery: the whole old set or the whole new one,
// nothing else in the directory changed, no journal left.
enum class Expect { old_set, new_set, either };

void expect_after_recovery(MemoryFileSystem& fs, const SetCase& c, Expect expect,
                           const Files& untouched) {
    fs.restart();
    {
        FileSystemOverride use(fs);
        ASSERT_NO_THROW(voldrin::test::test_records().recover_files());
    }
    Files now = contents(fs, c);
    bool is_old = now == old_contents(c);
    bool is_new = now == new_contents(c);
    if (expect == Expect::old_set) {
        EXPECT_TRUE(is_old);
    }
    if (expect == Expect::new_set) {
        EXPECT_TRUE(is_new);
    }
    EXPECT_TRUE(is_old || is_new);
    Files now_others = others(fs, c);
    for (const auto& [name, data] : untouched) {
        EXPECT_EQ(now_others.count(name) ? now_others.at(name) : "<missing>", data) << name;
    }
    EXPECT_EQ(now_others.size(), untouched.size());
    expect_clean_start(fs);
}

// A set write and the clean end after it, stopped before each of their calls
// and after the last, and then crashed in every way the operations still
// pending allow.
TEST(SetWrite, CrashAtEveryCallInEveryWayLeavesTheWholeOldOrTheWholeNewSet) {
    for (const SetCase& c : kSetCases) {
        const Trace trace = trace_of(c);
        const auto began = std::chrono::steady_clock::now();
        long scenarios = 0;
        for (long at = 1; at <= trace.calls + 1; ++at) {
            MemoryFileSystem fs;
            lay_out(fs, c);
            const Files untouched = others(fs, c);
            fs.reset_counts();
            if (at <= trace.calls) fs.stop_at_call(at);
            try {
                FileSystemOverride use(fs);
                write_and_end(c);
            } catch (const SimulatedCrash&) {
            }
            scenarios += test::crash_every_way(
                fs, static_cast<uint64_t>(at),
                [&](MemoryFileSystem& crashed, const std::vector<bool>& kept) {
                    SCOPED_TRACE(c.name + ", stopped at call " + std::to_string(at));
                    // Past the commit: the new set; before it with nothing
                    // kept: the old one.
                    Expect expect = Expect::either;
                    if (c.files.size() > 1 && at > trace.commit) expect = Expect::new_set;
                    if (c.files.size() > 1 && at <= trace.commit &&
                        std::none_of(kept.begin(), kept.end(), [](bool k) { return k; })) {
                        expect = Expect::old_set;
                    }
                    expect_after_recovery(crashed, c, expect, untouched);
                    if (!::testing::Test::HasFailure()) return true;
                    std::string ops;
                    const std::vector<std::string> list = fs.pending_list();
                    for (size_t i = 0; i < list.size(); ++i) {
                        ops += (kept[i] ? "\n  kept: " : "\n  lost: ") + list[i];
                    }
                    ADD_FAILURE() << "the operations pending:" << ops;
                    return false;
                });
        }
        std::printf(
            "[ set      ] %s: %ld calls, %ld scenarios in %.2f s\n", c.name.c_str(),
            trace.calls + 1, scenarios,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}

TEST(SetWrite, FailureAtEveryCallIsFatalAndLeavesTheWholeOldOrTheWholeNewSet) {
    for (const SetCase& c : kSetCases) {
        const Trace trace = trace_of(c);
        for (FileError error : {FileError::io, FileError::no_space}) {
            for (long at = 1; at <= trace.write_calls; ++at) {
                SCOPED_TRACE(c.name + (error == FileError::io ? ", I/O error" : ", disk full") +
                             " at call " + std::to_string(at));
                MemoryFileSystem fs;
                lay_out(fs, c);
                const Files untouched = others(fs, c);
                fs.reset_counts();
                fs.fail_call(at, error);
                try {
                    FileSystemOverride use(fs);
                    voldrin::test::test_records().write_records(records_of(c.files, 'N'));
                    ADD_FAILURE() << "no fatal error";
                } catch (const FatalError& e) {
                    EXPECT_EQ(e.text, error == FileError::no_space ? "Disk full"
                                                                   : "Path/File access error");
                    EXPECT_EQ(e.location.size(), 9u);
                }
                {
                    // The report ends the session: a set past its commit
                    // point stays for the next start to finish.
                    FileSystemOverride use(fs);
                    end_session_files();
                }
                Expect expect = Expect::either;
                if (c.files.size() > 1)
                    expect = at <= trace.commit ? Expect::old_set : Expect::new_set;
                expect_after_recovery(fs, c, expect, untouched);
            }
        }
    }
}

TEST(SetWrite, CrashDuringRecoveryIsRecoveredByTheNextStart) {
    const SetCase& c = kSetCases[1];
    const Trace trace = trace_of(c);
    for (long during = 1;; ++during) {
        SCOPED_TRACE("recovery crashed at call " + std::to_string(during));
        MemoryFileSystem fs;
        lay_out(fs, c);
        const Files untouched = others(fs, c);
        fs.reset_counts();
        fs.crash_at_call(trace.commit + 1, CrashMode::lose_unsynced);
        FileSystemOverride use(fs);
        EXPECT_THROW(voldrin::test::test_records().write_records(records_of(c.files, 'N')),
                     SimulatedCrash);
        fs.restart();
        fs.reset_counts();
        fs.crash_at_call(during, CrashMode::lose_unsynced);
        bool crashed = false;
        try {
            voldrin::test::test_records().recover_files();
        } catch (const SimulatedCrash&) {
            crashed = true;
        }
        expect_after_recovery(fs, c, Expect::new_set, untouched);
        if (!crashed) break;
    }
}

// Removing the ten data files crashed at any call: after the next start's
// recovery all of them are gone, or all are there as they were.
TEST(RemoveFiles, CrashAtEveryCallRemovesAllOrNone) {
    std::vector<std::string> names;
    for (const auto& set : {kWorkingSet, kSavedSet}) {
        for (const auto& [name, length] : set) names.push_back(name);
    }
    auto lay_out_files = [&](MemoryFileSystem& fs) {
        for (const std::string& name : names) fs.put(name, "old " + name);
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        fs.reset_counts();
    };
    {
        long calls = 0;
        {
            MemoryFileSystem fs;
            lay_out_files(fs);
            FileSystemOverride use(fs);
            voldrin::test::test_records().remove_files(names);
            calls = fs.calls();
        }
        for (long at = 1; at <= calls + 1; ++at) {
            MemoryFileSystem fs;
            lay_out_files(fs);
            if (at <= calls) fs.stop_at_call(at);
            try {
                FileSystemOverride use(fs);
                voldrin::test::test_records().remove_files(names);
            } catch (const SimulatedCrash&) {
            }
            test::crash_every_way(
                fs, static_cast<uint64_t>(at),
                [&](MemoryFileSystem& crashed, const std::vector<bool>&) {
                    SCOPED_TRACE("stopped at call " + std::to_string(at));
                    crashed.restart();
                    FileSystemOverride use(crashed);
                    EXPECT_NO_THROW(voldrin::test::test_records().recover_files());
                    size_t left = 0;
                    for (const std::string& name : names) {
                        if (crashed.exists(name)) {
                            ++left;
                            EXPECT_EQ(crashed.data(name), "old " + name);
                        }
                    }
                    EXPECT_TRUE(left == 0 || left == names.size()) << left << " files left";
                    expect_clean_start(crashed);
                    return !::testing::Test::HasFailure();
                });
        }
    }
}

// A finished save is durable, with the control record written before it. Its
// syncs: the journal's data, and the first time its entry in the directory.
TEST(SetWrite, FinishedSaveIsDurableTogetherWithTheControlRecordWrittenBeforeIt) {
    MemoryFileSystem fs;
    lay_out(fs, kSetCases[0]);
    fs.put("OPNS.CTR", std::string(27, 'o'));
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    auto power_cut_and_start = [&] {
        fs.crash(CrashMode::lose_unsynced);
        fs.restart();
        voldrin::test::test_records().recover_files();
    };
    voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'c')}});
    fs.reset_counts();
    voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
    EXPECT_EQ(syncs(fs), 2);
    power_cut_and_start();
    EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 'c'));
    EXPECT_EQ(contents(fs, kSetCases[0]), new_contents(kSetCases[0]));

    // Once the journal is there: one sync, covering the control record too.
    voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'd')}});
    fs.reset_counts();
    voldrin::test::test_records().write_records(records_of(kSavedSet, 'M'));
    EXPECT_EQ(syncs(fs), 1);
    power_cut_and_start();
    EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 'd'));
    EXPECT_EQ(contents(fs, kSetCases[0]).at("LIFA.DAT"), std::string(140, 'M') + kTail);
}

// A set of one written after a commit that names its file: no start ever
// writes the older record over it, whether the run ended cleanly or was
// killed, and a power cut keeps one of the two.
TEST(SetWrite, CleanRestartNeverRevertsADirectControlRecordWrite) {
    for (CrashMode mode : {CrashMode::kill, CrashMode::lose_unsynced, CrashMode::keep_entries}) {
        MemoryFileSystem fs;
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        const std::string handed_over(27, 'h'), later(27, 'l');
        std::vector<RecordWrite> handover = records_of(kWorkingSet, 'W');
        handover.insert(handover.begin(), {"OPNS.CTR", handed_over});
        voldrin::test::test_records().write_records(handover);
        voldrin::test::test_records().write_records({{"OPNS.CTR", later}});
        // A clean end, and two more starts.
        for (int start = 0; start < 2; ++start) {
            fs.restart();
            voldrin::test::test_records().recover_files();
            EXPECT_EQ(fs.data("OPNS.CTR"), later);
        }
        fs.crash(mode);
        fs.restart();
        voldrin::test::test_records().recover_files();
        const std::string now = fs.data("OPNS.CTR").value_or("");
        if (mode == CrashMode::kill) {
            EXPECT_EQ(now, later);
        } else {
            EXPECT_TRUE(now == later || now == handed_over);
        }
        EXPECT_EQ(fs.data("LIFF.DAT"), std::string(140, 'W'));
    }
}

// Targets the write must refuse before anything changes.
TEST(SetWrite, RefusedTargetIsFatalBeforeAnyFileChanges) {
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&);
        std::string error;
    };
    const Case cases[] = {
        {"write-protected file",
         [](MemoryFileSystem& fs) { fs.put("LIFB.DAT", "protected", 0444); },
         "Path/File access error"},
        {"FIFO", [](MemoryFileSystem& fs) { fs.put_fifo("LIFB.DAT"); }, "Path/File access error"},
        {"device", [](MemoryFileSystem& fs) { fs.put_device("LIFB.DAT"); },
         "Path/File access error"},
        {"symlink to a device",
         [](MemoryFileSystem& fs) {
             fs.put_device("/dev/zero");
             fs.put_symlink("LIFB.DAT", "/dev/zero");
         },
         "Path/File access error"},
        {"directory", [](MemoryFileSystem& fs) { fs.put_directory("LIFB.DAT"); },
         "Path/File access error"},
        {"dangling symlink",
         [](MemoryFileSystem& fs) { fs.put_symlink("LIFB.DAT", "/etc/elsewhere"); },
         "Path/File access error"},
        {"read-only file system", [](MemoryFileSystem& fs) { fs.read_only_file_system = true; },
         "Path/File access error"},
        {"directory in the journal's place",
         [](MemoryFileSystem& fs) { fs.put_directory(kJournalFileName); },
         "Path/File access error"},
        {"read-only directory, a file to create",
         [](MemoryFileSystem& fs) {
             fs.read_only_directory = true;
             fs.put("LIFC.DAT", "");  // exists; LIFH.DAT below does not
         },
         "Path/File access error"},
    };
    for (const Case& c : cases) {
        for (const auto& set : {kSavedSet, kControlSet}) {
            SCOPED_TRACE(c.name + (set.size() == 1 ? ", control record" : ", saved set"));
            // A set of one is written without journal.
            if (set.size() == 1 && c.name.find("journal") != std::string::npos) continue;
            MemoryFileSystem fs;
            fs.put("LIFA.DAT", "old A");
            c.plant(fs);
            std::vector<RecordWrite> writes = records_of(set, 'N');
            if (set.size() == 1) writes = {{"LIFB.DAT", "N"}};
            if (c.name.find("read-only directory") == 0) writes.push_back({"LIFH.DAT", "N"});
            Files before = fs.listing();
            try {
                FileSystemOverride use(fs);
                voldrin::test::test_records().write_records(writes);
                ADD_FAILURE() << "no fatal error";
            } catch (const FatalError& e) {
                EXPECT_EQ(e.text, c.error);
            }
            EXPECT_EQ(fs.listing(), before);
        }
    }
}

TEST(SetWrite, ReadOnlyDirectoryWritesTheSetInPlaceWithoutJournal) {
    MemoryFileSystem fs;
    for (const auto& [name, length] : kSavedSet) fs.put(name, std::string(length, 'o') + kTail);
    fs.read_only_directory = true;
    FileSystemOverride use(fs);
    voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
    EXPECT_EQ(contents(fs, kSetCases[0]), new_contents(kSetCases[0]));
    EXPECT_EQ(fs.calls(CallKind::sync), 5);
}

TEST(ReadRecord, OnlyARegularFileIsReadAndOnlyItsRecord) {
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&);
    };
    const Case refused[] = {
        {"FIFO", [](MemoryFileSystem& fs) { fs.put_fifo("LIFA.DAT"); }},
        {"device", [](MemoryFileSystem& fs) { fs.put_device("LIFA.DAT"); }},
        {"symlink to a device",
         [](MemoryFileSystem& fs) {
             fs.put_device("/dev/zero");
             fs.put_symlink("LIFA.DAT", "/dev/zero");
         }},
        {"directory", [](MemoryFileSystem& fs) { fs.put_directory("LIFA.DAT"); }},
        {"dangling symlink",
         [](MemoryFileSystem& fs) { fs.put_symlink("LIFA.DAT", "/etc/elsewhere"); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        c.plant(fs);
        Files before = fs.listing();
        FileSystemOverride use(fs);
        EXPECT_THROW(voldrin::test::test_records().read_record("LIFA.DAT", 140), FatalError);
        EXPECT_EQ(fs.listing(), before);
    }
    // An open that fails for another reason than "missing" is no empty file.
    for (FileError error : {FileError::io, FileError::access_denied}) {
        MemoryFileSystem fs;
        fs.put("LIFA.DAT", "record");
        fs.fail_call(1, error, CallKind::open);
        FileSystemOverride use(fs);
        EXPECT_THROW(voldrin::test::test_records().read_record("LIFA.DAT", 140), FatalError);
    }
    // A long file: the record and no more is asked for.
    MemoryFileSystem fs;
    fs.put("LIFA.DAT", std::string(140, 'r') + std::string(1 << 20, 't'));
    FileSystemOverride use(fs);
    EXPECT_EQ(voldrin::test::test_records().read_record("LIFA.DAT", 140), std::string(140, 'r'));
    EXPECT_EQ(fs.calls(CallKind::read), 1);
}

uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_u32(std::string& out, uint32_t value) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A journal of another format: one set, its CRC-32 at the end.
std::string other_format_journal(const std::vector<RecordWrite>& set, bool removal) {
    std::string out = "VOLJNL01";
    put_u32(out, static_cast<uint32_t>(set.size()) | (removal ? 0x80000000u : 0));
    for (const RecordWrite& w : set) {
        out += static_cast<char>(w.path.size());
        out += w.path;
        put_u32(out, static_cast<uint32_t>(w.record.size()));
        out += w.record;
    }
    put_u32(out, crc32(out));
    return out;
}

// The entries of the journal's name set aside by a start: each with what it holds.
Files set_aside_journals(const MemoryFileSystem& fs) {
    Files aside;
    for (const auto& [name, bytes] : fs.listing()) {
        if (name.rfind(std::string(kJournalFileName) + ".not-applied-", 0) == 0)
            aside[name] = bytes;
    }
    return aside;
}

TEST(Recovery, JournalThatIsNotOursIsSetAsideAndNothingElseChanges) {
    // Journals that name another file, with their checksums right, so that
    // only the check of names stands in the way: one of a format no build
    // of the planner wrote, and a journal the planner wrote with one of its
    // names replaced.
    const std::string old_elsewhere =
        other_format_journal({{"LIFA.DAT", "AAAA"}, {"/etc/pwd", "BBBB"}}, false);
    std::string log_elsewhere;
    {
        MemoryFileSystem fs;
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
        log_elsewhere = *fs.data(kJournalFileName);
        // The first record: its size at offset 16, its CRC-32 in its last four bytes.
        const size_t at = 16;
        uint32_t size = 0;
        for (int k = 3; k >= 0; --k)
            size = (size << 8) | static_cast<uint8_t>(log_elsewhere[at + static_cast<size_t>(k)]);
        log_elsewhere.replace(log_elsewhere.find("LIFA.DAT"), 8, "/etc/pwd");
        std::string crc;
        put_u32(crc, crc32(std::string_view(log_elsewhere).substr(at, size - 4)));
        log_elsewhere.replace(at + size - 4, 4, crc);
    }
    enum class Outcome { set_aside, removed, refused };
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&, const std::string& old, const std::string& log);
        Outcome outcome;
    };
    const Case cases[] = {
        {"another file named in a log",
         [](MemoryFileSystem& fs, const std::string&, const std::string& j) {
             fs.put(kJournalFileName, j);
         },
         Outcome::set_aside},
        {"log with a torn header",
         [](MemoryFileSystem& fs, const std::string&, const std::string& j) {
             fs.put(kJournalFileName, j.substr(0, 12));
         },
         Outcome::set_aside},
        {"a FIFO",
         [](MemoryFileSystem& fs, const std::string&, const std::string&) {
             fs.put_fifo(kJournalFileName);
         },
         Outcome::set_aside},
        {"larger than any journal",
         [](MemoryFileSystem& fs, const std::string&, const std::string& j) {
             fs.put(kJournalFileName, j + std::string(kJournalLimit, 'x'));
         },
         Outcome::set_aside},
        {"empty: its making cut short",
         [](MemoryFileSystem& fs, const std::string&, const std::string&) {
             fs.put(kJournalFileName, "");
         },
         Outcome::removed},
        {"zeros: its making cut short",
         [](MemoryFileSystem& fs, const std::string&, const std::string&) {
             fs.put(kJournalFileName, std::string(kJournalSize, '\0'));
         },
         Outcome::removed},
        {"a version this build does not know (01)",
         [](MemoryFileSystem& fs, const std::string& j, const std::string&) {
             fs.put(kJournalFileName, j);
         },
         Outcome::refused},
        {"a version this build does not know (a later one), torn",
         [](MemoryFileSystem& fs, const std::string&, const std::string& j) {
             std::string later = j.substr(0, 30);
             later[7] = '9';
             fs.put(kJournalFileName, later);
         },
         Outcome::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        fs.put("/etc/pwd", "root");
        fs.put("LIFA.DAT", "old A");
        fs.put("LIFB.TMP", "not ours");
        c.plant(fs, old_elsewhere, log_elsewhere);
        const Files planted = fs.listing();
        FileSystemOverride use(fs);
        const Files others{{"/etc/pwd", "root"}, {"LIFA.DAT", "old A"}, {"LIFB.TMP", "not ours"}};
        switch (c.outcome) {
            case Outcome::set_aside: {
                voldrin::test::test_records().recover_files();
                Files files = fs.listing();
                const Files aside = set_aside_journals(fs);
                ASSERT_EQ(aside.size(), 1u);
                EXPECT_EQ(aside.begin()->second, planted.at(kJournalFileName));
                files.erase(aside.begin()->first);
                EXPECT_EQ(files, others);
                break;
            }
            case Outcome::removed:
                voldrin::test::test_records().recover_files();
                EXPECT_EQ(fs.listing(), others);
                break;
            case Outcome::refused:
                try {
                    voldrin::test::test_records().recover_files();
                    ADD_FAILURE() << "started";
                } catch (const FatalError& e) {
                    EXPECT_EQ(e.text, "Path/File access error");
                }
                EXPECT_EQ(fs.listing(), planted);
                break;
        }
    }
}

// A journal that an earlier build wrote (version 02, no tokens, no bases),
// its session crashed after a commit: the start finishes the set, and the
// journal goes on in this build's version.
TEST(Recovery, JournalOfTheEarlierVersionIsRedone) {
    MemoryFileSystem fs;
    for (const auto& [name, length] : kSavedSet) fs.put(name, std::string(length, 'o'));
    std::vector<LoggedFile> files;
    for (const RecordWrite& w : records_of(kSavedSet, 'N')) files.push_back({w.path, w.record, {}});
    std::string journal =
        encode_journal_header(4, 2) + encode_journal_blocks({{false, files}}, 4, 1, 2);
    journal.resize(kJournalSize, '\0');
    fs.put(kJournalFileName, journal);
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    EXPECT_EQ(fs.data("LIFA.DAT"), std::string(140, 'N'));
    EXPECT_EQ(fs.data("LIFE.DAT"), std::string(112, 'N'));
    const JournalContents after = decode_journal(*fs.data(kJournalFileName));
    EXPECT_TRUE(after.ours);
    EXPECT_EQ(after.version, kJournalVersion);
    EXPECT_TRUE(after.live.empty());
    EXPECT_TRUE(set_aside_journals(fs).empty());
}

// A link at the journal's name is refused at the start, and at a save that
// finds one planted since: nothing is read or written through it.
TEST(SetWrite, PlantedLinkAtTheJournalIsRefusedNotWrittenThrough) {
    MemoryFileSystem fs;
    fs.put("/etc/pwd", "root");
    fs.put_symlink(kJournalFileName, "/etc/pwd");
    FileSystemOverride use(fs);
    EXPECT_THROW(voldrin::test::test_records().recover_files(), FatalError);
    EXPECT_THROW(voldrin::test::test_records().write_records(records_of(kSavedSet, 'N')),
                 FatalError);
    EXPECT_EQ(fs.data("/etc/pwd"), "root");
    EXPECT_EQ(fs.listing().at(kJournalFileName), "<symlink to /etc/pwd>");
    EXPECT_FALSE(fs.exists("LIFA.DAT"));
}

}  // namespace
}  // namespace voldrin

namespace voldrin {
namespace {

std::vector<std::string> opened_but(const MemoryFileSystem& fs, const std::string& name) {
    std::vector<std::string> others;
    for (const std::string& opened : fs.opened()) {
        if (opened != name) others.push_back(opened);
    }
    return others;
}

// A session with a hand-over in it and a clean end; then the folder's files
// changed by hand. A hand-over and the next session's start read the journal
// alone and write nothing; the files changed are read as they are.
TEST(SessionStart, HandOverAndStartAfterACleanEndReadOnlyTheJournal) {
    MemoryFileSystem fs;
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    std::vector<RecordWrite> handover = records_of(kWorkingSet, 'W');
    handover.insert(handover.begin(), {"OPNS.CTR", std::string(27, 'h')});
    voldrin::test::test_records().write_records(handover);
    voldrin::test::test_records().hand_over_files();
    fs.reset_counts();
    voldrin::test::test_records().resume_files();
    EXPECT_EQ(opened_but(fs, kJournalFileName), std::vector<std::string>{});
    EXPECT_EQ(fs.calls(CallKind::write) + fs.calls(CallKind::sync), 0);
    voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
    voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'l')}});
    // The same record again is not logged again: the file alone is written.
    fs.reset_counts();
    voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'l')}});
    EXPECT_EQ(fs.calls(CallKind::write), 1);
    end_session_files();
    fs.crash(CrashMode::lose_unsynced);  // the end made it all durable
    EXPECT_EQ(fs.data("LIFA.DAT"), std::string(140, 'N'));
    EXPECT_EQ(fs.data("LIFF.DAT"), std::string(140, 'W'));
    EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 'l'));

    fs.restart();
    fs.put("LIFA.DAT", "copied in");
    fs.put("LIFF.DAT", "copied in too");
    fs.reset_counts();
    voldrin::test::test_records().recover_files();
    EXPECT_EQ(opened_but(fs, kJournalFileName), std::vector<std::string>{});
    EXPECT_EQ(fs.calls(CallKind::write) + fs.calls(CallKind::remove) + fs.calls(CallKind::sync), 0);
    EXPECT_EQ(fs.data("LIFA.DAT"), "copied in");
    EXPECT_EQ(fs.data("LIFF.DAT"), "copied in too");
}

// Before the first save there is no journal: what the first program wrote is
// passed on at the hand-over, not flushed there (where programs can pass
// values on), and the clean end of the session in the next program makes it
// durable with that program's own writes. A value passed on that the planner
// did not make is ignored.
TEST(SessionStart, HandOverPassesWritesWithoutJournalOnToTheEnd) {
    const bool passes_on = pass_on_value("VOLDRIN_UNCOVERED_WRITES", "");
    withdraw_value("VOLDRIN_UNCOVERED_WRITES");
    MemoryFileSystem fs;
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 's')}});
    (void)voldrin::test::test_records().read_record("LIFA.DAT", 140);  // created, empty
    fs.reset_counts();
    voldrin::test::test_records().hand_over_files();
    // Otherwise the control file and the directory are made durable here.
    EXPECT_EQ(syncs(fs), passes_on ? 0 : 2);
    voldrin::test::test_records().resume_files();
    voldrin::test::test_records().write_records({{"LIFB.DAT", std::string(140, 'b')}});
    end_session_files();
    fs.crash(CrashMode::lose_unsynced);
    EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 's'));
    EXPECT_EQ(fs.data("LIFA.DAT"), std::string());
    EXPECT_EQ(fs.data("LIFB.DAT"), std::string(140, 'b'));
    if (!passes_on) return;

    char letter = 't';
    for (const char* forged : {"x", "0:27,", "11:1", "0:99999999", "0:1;d;d", ":", "0:-1", ""}) {
        fs.restart();
        voldrin::test::test_records().recover_files();
        voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, letter++)}});
        voldrin::test::test_records().hand_over_files();
        ASSERT_TRUE(pass_on_value("VOLDRIN_UNCOVERED_WRITES", forged));
        voldrin::test::test_records().resume_files();
        end_session_files();
        // The write passed on is lost with the forged value; nothing fails.
        fs.crash(CrashMode::lose_unsynced);
        EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 's')) << forged;
    }
}

// The journal made ahead of the first save (while a printout is with the
// spooler): durable at once, so that the save's commit is the one sync of
// its blocks; nothing where another entry has its name; no journal at all
// when a step fails, and the save then makes it as ever.
TEST(PrepareJournal, MakesTheFirstSaveASingleSyncOrLeavesNoTrace) {
    {
        MemoryFileSystem fs;
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'c')}});
        voldrin::test::test_records().prepare_journal();
        fs.crash(CrashMode::lose_unsynced);
        EXPECT_EQ(fs.data(kJournalFileName).value_or("").size(), kJournalSize);
        fs.restart();
        voldrin::test::test_records().recover_files();
        voldrin::test::test_records().write_records({{"OPNS.CTR", std::string(27, 'd')}});
        voldrin::test::test_records().prepare_journal();
        fs.reset_counts();
        voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
        EXPECT_EQ(syncs(fs), 1);
        fs.crash(CrashMode::lose_unsynced);
        fs.restart();
        voldrin::test::test_records().recover_files();
        EXPECT_EQ(fs.data("LIFA.DAT"), std::string(140, 'N'));
        EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 'd'));
    }
    {
        MemoryFileSystem fs;
        fs.put_directory(kJournalFileName);
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        fs.reset_counts();
        voldrin::test::test_records().prepare_journal();
        EXPECT_EQ(fs.calls(CallKind::write) + fs.calls(CallKind::sync), 0);
    }
    for (CallKind kind : {CallKind::write, CallKind::sync, CallKind::sync_directory}) {
        MemoryFileSystem fs;
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        fs.fail_call(1, FileError::no_space, kind);
        voldrin::test::test_records().prepare_journal();
        EXPECT_FALSE(fs.data(kJournalFileName).has_value());
        voldrin::test::test_records().write_records(records_of(kSavedSet, 'N'));
        EXPECT_EQ(fs.data("LIFA.DAT"), std::string(140, 'N'));
        EXPECT_TRUE(fs.data(kJournalFileName).has_value());
    }
}

// One file under two of the planner's names, by a hard link (within a set,
// across the two sets, the control file or the journal and a data file, made
// before the start or after it) or by symlinks to one target: refused before
// anything is written.
TEST(SetWrite, OneFileUnderTwoPlannerNamesIsRefused) {
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&);
    };
    const Case cases[] = {
        {"hard link across the sets",
         [](MemoryFileSystem& fs) { fs.put_hard_link("LIFF.DAT", "LIFA.DAT"); }},
        {"hard link within the set",
         [](MemoryFileSystem& fs) { fs.put_hard_link("LIFG.DAT", "LIFF.DAT"); }},
        {"symlinks to one target",
         [](MemoryFileSystem& fs) {
             fs.put("/elsewhere", std::string(140, 'o'));
             fs.put_symlink("LIFA.DAT", "/elsewhere");
             fs.put_symlink("LIFH.DAT", "/elsewhere");
         }},
        {"the control file a hard link to a data file",
         [](MemoryFileSystem& fs) { fs.put_hard_link("OPNS.CTR", "LIFF.DAT"); }},
        {"the journal a hard link to a data file, made after the start",
         [](MemoryFileSystem& fs) {
             voldrin::test::test_records().recover_files();
             voldrin::test::test_records().write_records(records_of(kSavedSet, 'o'));
             (void)fs.remove(kJournalFileName);
             fs.put_hard_link(kJournalFileName, "LIFJ.DAT");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        for (const auto& set : {kSavedSet, kWorkingSet}) {
            for (const auto& [name, length] : set) fs.put(name, std::string(length, 'o'));
        }
        FileSystemOverride use(fs);
        voldrin::test::test_records().recover_files();
        c.plant(fs);
        const Files before = fs.listing();
        fs.reset_counts();
        try {
            std::vector<RecordWrite> set = records_of(kWorkingSet, 'N');
            if (c.name.find("control") != std::string::npos) set = {{"OPNS.CTR", "c"}};
            voldrin::test::test_records().write_records(set);
            ADD_FAILURE() << "written";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.text, "Path/File access error");
        }
        EXPECT_EQ(fs.calls(CallKind::write) + fs.calls(CallKind::remove), 0);
        EXPECT_EQ(fs.listing(), before);
    }
}

// An entry made outside the record layer (the control file the session lock
// creates in a fresh folder) is made durable by the clean end.
TEST(EndOfSession, EntryMadeByTheSessionLockIsMadeDurable) {
    MemoryFileSystem fs;
    FileSystemOverride use(fs);
    voldrin::test::test_records().recover_files();
    fs.reset_counts();
    end_session_files();
    EXPECT_EQ(fs.calls(CallKind::sync_directory), 0);
    voldrin::test::test_records().recover_files();
    voldrin::test::test_records().note_new_entry();
    end_session_files();
    EXPECT_EQ(fs.calls(CallKind::sync_directory), 1);
}

}  // namespace
}  // namespace voldrin
