/*
 * Runs the set writes, removals, reads and start-up recovery against an in-memory file system and
 * checks what a crash, a failed call or a planted file leaves behind. The crash and failure tests
 * first run the operation undisturbed to count its file system calls, then repeat it on a fresh
 * file system once for each call number, disturbed at that call. For set writes, the first
 * directory sync in the undisturbed run marks the commit point, which decides whether the old or
 * the new set is expected. The outcome is judged after a restart and recover_files(), as a real
 * next start would see it. The code under test keeps its list of unsynced files in a static
 * variable that outlives each test, so a layout helper runs recovery, which clears it, before the
 * calls are counted.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/program.h"
#include "support/memory_file_system.h"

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
// File for file the same lengths and order as the saved set: LIFI.DAT pairs with LIFD.DAT at 44
// bytes, LIFF.DAT with LIFA.DAT at 140. A length changed in one set belongs in the other too.
const std::vector<std::pair<std::string, size_t>> kWorkingSet = {
    {"LIFI.DAT", 44}, {"LIFJ.DAT", 112}, {"LIFF.DAT", 140}, {"LIFG.DAT", 140}, {"LIFH.DAT", 98}};
// With a single file, write_records() takes its short path: no journal and no sync, so there is no
// commit point to test against.
const std::vector<std::pair<std::string, size_t>> kControlSet = {{"OPNS.CTR", 27}};

// Fills each record with one repeated character, so a file's content shows which write it came
// from: 'o' is laid out as old, 'N' is the new set, and 'M' a second save.
std::vector<RecordWrite> records_of(const std::vector<std::pair<std::string, size_t>>& files,
                                    char fill) {
    std::vector<RecordWrite> set;
    for (const auto& [name, length] : files) set.push_back({name, std::string(length, fill)});
    return set;
}

// A set write against an old state: each old file holds an old record and a
// tail the write must keep; one old file may be missing.
struct SetCase {
    std::string name;
    // Names with their record lengths, in write order; records_of() keeps this order, and the
    // journal and the writes in place follow it.
    std::vector<std::pair<std::string, size_t>> files;
    std::string missing;  // a file of the set that does not exist yet
};

// The case with LIFC.DAT missing takes the extra path where a target is created after the commit,
// which needs a second directory sync. The recovery crash test picks this entry by its index 1,
// and the durability test uses index 0, so new cases go at the end.
const SetCase kSetCases[] = {
    {"saved set", kSavedSet, ""},
    {"saved set, first save of LIFC.DAT", kSavedSet, "LIFC.DAT"},
    {"working set", kWorkingSet, ""},
    {"control record", kControlSet, ""},
};

// Follows each old record, so a write that truncates the file or runs past its record shows up as
// a changed tail.
const std::string kTail = "<tail kept after the record>";

void lay_out(MemoryFileSystem& fs, const SetCase& c) {
    for (const auto& [name, length] : c.files) {
        if (name != c.missing) fs.put(name, std::string(length, 'o') + kTail);
    }
    // A bystander: expect_after_recovery() checks that neither the write nor the recovery touched
    // it.
    fs.put("LIFZ.DAT", "not part of any set");
    // A program start: recovery first; the calls of the write are counted from 1.
    FileSystemOverride use(fs);
    // Also empties the process-wide list of files still to be synced. Without this, a control
    // record written in an earlier case could add calls to this one and shift the call numbers.
    recover_files();
    fs.reset_counts();
}

// What each file of the set reads as: its data ("" when missing, which reads
// the same as empty).
Files contents(const MemoryFileSystem& fs, const SetCase& c) {
    Files files;
    for (const auto& [name, length] : c.files) files[name] = fs.data(name).value_or("");
    return files;
}

// The state before the write, in the form contents() returns it: 'o' over the record length and
// then the tail, or an empty string for the missing file.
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
        // Only the record bytes change. LIFA.DAT becomes 140 times 'N' followed by its old tail,
        // while a LIFC.DAT that did not exist is exactly 98 bytes with nothing after them.
        files[name] = std::string(length, 'N') + (name == c.missing ? "" : kTail);
    }
    return files;
}

// The calls of one undisturbed write of the set, and the number of the call
// that commits it (the sync that makes the journal's entry durable; 0 for a set
// of one).
struct Trace {
    long calls = 0;
    long commit = 0;
};

// Measures on a file system of its own, so the numbers apply to any later run that starts from the
// same lay_out() and writes the same records. The same sequence of calls each time is what makes
// "call number at" meaningful.
Trace trace_of(const SetCase& c) {
    MemoryFileSystem fs;
    lay_out(fs, c);
    FileSystemOverride use(fs);
    fs.reset_counts();
    write_records(records_of(c.files, 'N'));
    Trace t;
    t.calls = fs.calls();
    if (c.files.size() > 1) {
        const auto& log = fs.log();
        auto commit = std::find_if(log.begin(), log.end(),
                                   [](CallKind k) { return k == CallKind::sync_directory; });
        // The log counts from 0 and calls from 1, hence the added one. The first directory sync is
        // the journal's; one for a created target can only come later, in make_durable().
        t.commit = commit - log.begin() + 1;
    }
    return t;
}

// After the next start's recovery: the whole old set or the whole new one,
// nothing else in the directory changed, no journal left.
enum class Expect { old_set, new_set, either };

// Acts as the next program start and then compares the whole set at once, so a mix of old and new
// files matches neither map and fails even for Expect::either. A throw from recovery ends this
// helper early, since the remaining checks would say nothing useful.
void expect_after_recovery(MemoryFileSystem& fs, const SetCase& c, Expect expect) {
    fs.restart();
    FileSystemOverride use(fs);
    ASSERT_NO_THROW(recover_files());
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
    EXPECT_FALSE(fs.exists(kJournalFileName));
    EXPECT_EQ(fs.data("LIFZ.DAT"), "not part of any set");
}

// A set write stopped before each of its calls and after the last, and then
// crashed in every way the operations still pending allow.
TEST(SetWrite, CrashAtEveryCallInEveryWayLeavesTheWholeOldOrTheWholeNewSet) {
    for (const SetCase& c : kSetCases) {
        const Trace trace = trace_of(c);
        // The extra round at calls + 1 stops nothing: the write finishes, and the crash then hits
        // whatever it left pending, such as the removal of the journal.
        for (long at = 1; at <= trace.calls + 1; ++at) {
            MemoryFileSystem fs;
            lay_out(fs, c);
            fs.reset_counts();
            if (at <= trace.calls) fs.stop_at_call(at);
            try {
                FileSystemOverride use(fs);
                write_records(records_of(c.files, 'N'));
            } catch (const SimulatedCrash&) {
            }
            // Each way of crashing is one choice of which pending operations reached the disk. The
            // flags in kept run parallel to fs.pending_list(), so the failure message can name
            // each operation as kept or lost.
            test::crash_every_way(
                fs, static_cast<uint64_t>(at),
                [&](MemoryFileSystem& crashed, const std::vector<bool>& kept) {
                    std::string ops;
                    const std::vector<std::string> list = fs.pending_list();
                    for (size_t i = 0; i < list.size(); ++i) {
                        ops += (kept[i] ? "\n  kept: " : "\n  lost: ") + list[i];
                    }
                    SCOPED_TRACE(c.name + ", stopped at call " + std::to_string(at) + ops);
                    // Past the commit: the new set; before it with nothing
                    // kept: the old one.
                    Expect expect = Expect::either;
                    // Stopped at the commit call itself, the directory sync has not run, so the
                    // journal's entry may or may not survive and the result stays open. From the
                    // next call on it is on disk, and recovery must produce the new set.
                    if (c.files.size() > 1 && at > trace.commit) expect = Expect::new_set;
                    // With nothing pending, kept is empty and none_of is true, so that case also
                    // demands the old set.
                    if (c.files.size() > 1 && at <= trace.commit &&
                        std::none_of(kept.begin(), kept.end(), [](bool k) { return k; })) {
                        expect = Expect::old_set;
                    }
                    expect_after_recovery(crashed, c, expect);
                    // Turns false as soon as any check in the running test has failed.
                    return !::testing::Test::HasFailure();
                });
        }
    }
}

// Unlike a crash, a failed call returns an error and the program goes on to clean up. Every call
// of the write must have its result checked, or the round that fails it would end without a
// FatalError.
TEST(SetWrite, FailureAtEveryCallIsFatalAndLeavesTheWholeOldOrTheWholeNewSet) {
    for (const SetCase& c : kSetCases) {
        const Trace trace = trace_of(c);
        for (FileError error : {FileError::io, FileError::no_space}) {
            for (long at = 1; at <= trace.calls; ++at) {
                SCOPED_TRACE(c.name + (error == FileError::io ? ", I/O error" : ", disk full") +
                             " at call " + std::to_string(at));
                MemoryFileSystem fs;
                lay_out(fs, c);
                fs.reset_counts();
                fs.fail_call(at, error);
                try {
                    FileSystemOverride use(fs);
                    write_records(records_of(c.files, 'N'));
                    ADD_FAILURE() << "no fatal error";
                } catch (const FatalError& e) {
                    EXPECT_EQ(e.text, error == FileError::no_space ? "Disk full"
                                                                   : "Path/File access error");
                    // Locations have the form "1A00:0020": four characters, a colon and four more.
                    EXPECT_EQ(e.location.size(), 9u);
                }
                Expect expect = Expect::either;
                // The failing commit sync itself counts as old here, because commit_journal()
                // removes the journal again before it throws. After that call an error leaves the
                // journal in place, and recovery finishes the new set from it.
                if (c.files.size() > 1)
                    expect = at <= trace.commit ? Expect::old_set : Expect::new_set;
                expect_after_recovery(fs, c, expect);
            }
        }
    }
}

// Recovery must be repeatable: it removes the journal only after the files are durable, so a
// second recovery can start over from the same records. The case with a missing file is used so
// that creating a file is interrupted as well.
TEST(SetWrite, CrashDuringRecoveryIsRecoveredByTheNextStart) {
    const SetCase& c = kSetCases[1];
    const Trace trace = trace_of(c);
    // Has no upper bound because the number of recovery calls is not known beforehand; the loop
    // ends with the first round in which recovery gets through without reaching the crash.
    for (long during = 1;; ++during) {
        SCOPED_TRACE("recovery crashed at call " + std::to_string(during));
        MemoryFileSystem fs;
        lay_out(fs, c);
        fs.reset_counts();
        // The first call after the commit: the journal is durable but no target has been written,
        // so the new set can only come from the journal.
        fs.crash_at_call(trace.commit + 1, CrashMode::lose_unsynced);
        FileSystemOverride use(fs);
        EXPECT_THROW(write_records(records_of(c.files, 'N')), SimulatedCrash);
        fs.restart();
        fs.reset_counts();
        fs.crash_at_call(during, CrashMode::lose_unsynced);
        bool crashed = false;
        try {
            recover_files();
        } catch (const SimulatedCrash&) {
            crashed = true;
        }
        expect_after_recovery(fs, c, Expect::new_set);
        if (!crashed) break;
    }
}

// Removing the ten data files crashed at any call: after the next start's
// recovery all of them are gone, or all are there as they were.
TEST(RemoveFiles, CrashAtEveryCallRemovesAllOrNone) {
    std::vector<std::string> names;
    // Ten names in one removal set, within the eleven that decode_journal() accepts.
    for (const auto& set : {kWorkingSet, kSavedSet}) {
        for (const auto& [name, length] : set) names.push_back(name);
    }
    auto lay_out_files = [&](MemoryFileSystem& fs) {
        // Each file holds its own name, so the later check also notices a file that survived with
        // another file's content.
        for (const std::string& name : names) fs.put(name, "old " + name);
        FileSystemOverride use(fs);
        recover_files();
        fs.reset_counts();
    };
    {
        long calls = 0;
        {
            MemoryFileSystem fs;
            lay_out_files(fs);
            FileSystemOverride use(fs);
            remove_files(names);
            calls = fs.calls();
        }
        // As with the set writes, the last round lets the removal finish and crashes afterwards,
        // when the journal's own removal may still be lost. Recovery then repeats the removals and
        // skips the files already gone.
        for (long at = 1; at <= calls + 1; ++at) {
            MemoryFileSystem fs;
            lay_out_files(fs);
            if (at <= calls) fs.stop_at_call(at);
            try {
                FileSystemOverride use(fs);
                remove_files(names);
            } catch (const SimulatedCrash&) {
            }
            test::crash_every_way(fs, static_cast<uint64_t>(at),
                                  [&](MemoryFileSystem& crashed, const std::vector<bool>&) {
                                      SCOPED_TRACE("stopped at call " + std::to_string(at));
                                      crashed.restart();
                                      FileSystemOverride use(crashed);
                                      EXPECT_NO_THROW(recover_files());
                                      size_t left = 0;
                                      for (const std::string& name : names) {
                                          if (crashed.exists(name)) {
                                              ++left;
                                              EXPECT_EQ(crashed.data(name), "old " + name);
                                          }
                                      }
                                      // A partial count such as 3 of 10 means that the journal did
                                      // not cover the removal.
                                      EXPECT_TRUE(left == 0 || left == names.size())
                                          << left << " files left";
                                      EXPECT_FALSE(crashed.exists(kJournalFileName));
                                      return !::testing::Test::HasFailure();
                                  });
        }
    }
}

// A finished save is durable, with the control record written before it. Its
// syncs: the journal's data and entry, the five files and the control file.
TEST(SetWrite, FinishedSaveIsDurableTogetherWithTheControlRecordWrittenBeforeIt) {
    MemoryFileSystem fs;
    lay_out(fs, kSetCases[0]);
    fs.put("OPNS.CTR", std::string(27, 'o'));
    FileSystemOverride use(fs);
    recover_files();
    // Written without a sync, so at this point a power cut could still lose it; only its name is
    // remembered for the next larger write.
    write_records({{"OPNS.CTR", std::string(27, 'c')}});
    auto syncs = [&] { return fs.calls(CallKind::sync) + fs.calls(CallKind::sync_directory); };
    fs.reset_counts();
    write_records(records_of(kSavedSet, 'N'));
    // Two for the journal, five for the data files and one for OPNS.CTR. All files existed
    // already, so no second directory sync is due.
    EXPECT_EQ(syncs(), 8);
    fs.crash(CrashMode::lose_unsynced);
    fs.restart();
    EXPECT_EQ(fs.data("OPNS.CTR"), std::string(27, 'c'));
    // Compared without running recover_files(), so the new records must be in the files themselves
    // and not merely in a journal that could restore them.
    EXPECT_EQ(contents(fs, kSetCases[0]), new_contents(kSetCases[0]));

    // The next save has no control record to carry.
    fs.reset_counts();
    // The crash may have brought the journal back, as its removal was not yet synced.
    // commit_journal() then removes it and creates its own, which costs no sync, so the count is
    // two for the journal and five for the files.
    write_records(records_of(kSavedSet, 'M'));
    EXPECT_EQ(syncs(), 7);
}

// Targets the write must refuse before anything changes.
TEST(SetWrite, RefusedTargetIsFatalBeforeAnyFileChanges) {
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&);
        std::string error;
    };
    // The cases are refused at different stages. A FIFO or device opens but is not a regular file;
    // a dangling symlink looks missing to the open, but its directory entry exists; the last two
    // pass the target checks and fail in commit_journal().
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
            // The planted file is LIFB.DAT, so the single write is aimed at it instead of at the
            // control file.
            if (set.size() == 1) writes = {{"LIFB.DAT", "N"}};
            // Adds a file that would have to be created. It also turns the single write into a set
            // of two, which therefore goes through the journal step.
            if (c.name.find("read-only directory") == 0) writes.push_back({"LIFH.DAT", "N"});
            Files before = fs.listing();
            try {
                FileSystemOverride use(fs);
                write_records(writes);
                ADD_FAILURE() << "no fatal error";
            } catch (const FatalError& e) {
                EXPECT_EQ(e.text, c.error);
            }
            // Covers new entries as well as changed ones: several files of the saved set are
            // missing here, and neither they nor a journal may have appeared.
            EXPECT_EQ(fs.listing(), before);
        }
    }
}

// Every target exists and can be opened, so commit_journal() returns false instead of throwing,
// and the write goes ahead without crash protection.
TEST(SetWrite, ReadOnlyDirectoryWritesTheSetInPlaceWithoutJournal) {
    MemoryFileSystem fs;
    for (const auto& [name, length] : kSavedSet) fs.put(name, std::string(length, 'o') + kTail);
    fs.read_only_directory = true;
    FileSystemOverride use(fs);
    write_records(records_of(kSavedSet, 'N'));
    EXPECT_EQ(contents(fs, kSetCases[0]), new_contents(kSetCases[0]));
    // One sync per data file; a journal would have made it six.
    EXPECT_EQ(fs.calls(CallKind::sync), 5);
}

TEST(ReadRecord, OnlyARegularFileIsReadAndOnlyItsRecord) {
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&);
    };
    // The dangling symlink goes furthest: the open reports it as missing, read_record() then tries
    // to create the file, and that creation must not follow the link.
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
        EXPECT_THROW(read_record("LIFA.DAT", 140), FatalError);
        // Since a missing file is normally created by the read, an unchanged listing shows that no
        // empty file was made on the way to the error.
        EXPECT_EQ(fs.listing(), before);
    }
    // An open that fails for another reason than "missing" is no empty file.
    for (FileError error : {FileError::io, FileError::access_denied}) {
        MemoryFileSystem fs;
        fs.put("LIFA.DAT", "record");
        fs.fail_call(1, error, CallKind::open);
        FileSystemOverride use(fs);
        EXPECT_THROW(read_record("LIFA.DAT", 140), FatalError);
    }
    // A long file: the record and no more is asked for.
    MemoryFileSystem fs;
    fs.put("LIFA.DAT", std::string(140, 'r') + std::string(1 << 20, 't'));
    FileSystemOverride use(fs);
    EXPECT_EQ(read_record("LIFA.DAT", 140), std::string(140, 'r'));
    // The read asks for 140 bytes and stops once they have arrived, without another call to look
    // for the end of the file.
    EXPECT_EQ(fs.calls(CallKind::read), 1);
}

TEST(Recovery, JournalThatIsNotOursIsRemovedAndNothingElseChanges) {
    std::string valid_elsewhere;
    {
        // A journal written by the planner itself, for the set that is then
        // named otherwise below.
        MemoryFileSystem fs;
        FileSystemOverride use(fs);
        // Stops at the commit sync, when the journal is completely written and closed but not yet
        // removed, so its bytes can be taken as a valid sample.
        fs.crash_at_call(1, CrashMode::kill, CallKind::sync_directory);
        EXPECT_THROW(write_records({{"LIFA.DAT", "AAAA"}, {"LIFB.DAT", "BBBB"}}), SimulatedCrash);
        valid_elsewhere = *fs.data(kJournalFileName);
        // Another name of the same length, with its checksum made right, so
        // that only the check of names stands in the way.
        valid_elsewhere.replace(valid_elsewhere.find("LIFA.DAT"), 8, "/etc/pwd");
        // Drops the old checksum, the last four bytes, so that the new one is computed over the
        // same range that decode_journal() checks.
        valid_elsewhere.resize(valid_elsewhere.size() - 4);
        uint32_t crc = 0xFFFFFFFFu;
        for (char ch : valid_elsewhere) {
            crc ^= static_cast<uint8_t>(ch);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        // Lowest byte first, the order in which decode_journal() reads its integers.
        for (int k = 0; k < 4; ++k) valid_elsewhere += static_cast<char>((crc >> (8 * k)) & 0xFF);
    }
    struct Case {
        std::string name;
        void (*plant)(MemoryFileSystem&, const std::string&);
    };
    // The sample journal is 50 bytes: 8 of magic, 4 of count, 17 for each of the two files and 4
    // of checksum. Cut to 30 it ends just after the second file's name length, and its last four
    // bytes no longer match as a checksum. The symlink and the FIFO are removed without being
    // opened, because recovery reads only a regular file.
    const Case cases[] = {
        {"another file named",
         [](MemoryFileSystem& fs, const std::string& j) { fs.put(kJournalFileName, j); }},
        {"torn", [](MemoryFileSystem& fs,
                    const std::string& j) { fs.put(kJournalFileName, j.substr(0, 30)); }},
        {"empty", [](MemoryFileSystem& fs, const std::string&) { fs.put(kJournalFileName, ""); }},
        {"symlink", [](MemoryFileSystem& fs,
                       const std::string&) { fs.put_symlink(kJournalFileName, "/etc/pwd"); }},
        {"FIFO", [](MemoryFileSystem& fs, const std::string&) { fs.put_fifo(kJournalFileName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        fs.put("/etc/pwd", "root");
        fs.put("LIFA.DAT", "old A");
        // Similar to a temporary but not the exact name recovery looks for, which is the full file
        // name plus ".tmp", as in LIFB.DAT.tmp below.
        fs.put("LIFB.TMP", "not ours");
        fs.put("LIFB.DAT.tmp", "stale");
        c.plant(fs, valid_elsewhere);
        FileSystemOverride use(fs);
        recover_files();
        EXPECT_EQ(fs.listing(),
                  (Files{{"/etc/pwd", "root"}, {"LIFA.DAT", "old A"}, {"LIFB.TMP", "not ours"}}));
    }
}

TEST(SetWrite, PlantedLinkAtTheJournalIsRemovedNotWrittenThrough) {
    MemoryFileSystem fs;
    fs.put("/etc/pwd", "root");
    fs.put_symlink(kJournalFileName, "/etc/pwd");
    FileSystemOverride use(fs);
    // Recovery is left out on purpose, so the link is still there when the write tries to create
    // its journal. The creation reports that the name exists, the link itself is removed, and a
    // second creation makes a new file.
    write_records(records_of(kSavedSet, 'N'));
    EXPECT_EQ(fs.data("/etc/pwd"), "root");
    EXPECT_FALSE(fs.exists(kJournalFileName));
    EXPECT_EQ(fs.data("LIFA.DAT"), std::string(140, 'N'));
}

}  // namespace
}  // namespace voldrin
