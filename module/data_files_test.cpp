/*
 * Exercises the planning data file functions on real files in a temporary directory, and replays
 * the hand-over on an in-memory file system that can stop at a chosen call. Most round trips fill
 * a PlanningData with distinct numbers, write a set through the shared test record store and
 * compare what a read gives back. Layout tests instead build or inspect raw record bytes through
 * two small float converters. File names are relative, so the temporary directory or a file system
 * override must be in place before a test touches any file.
 */
#include "module/data_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "console/number_format.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "storage/record_file.h"
#include "support/in_temp_dir.h"
#include "support/memory_file_system.h"
#include "support/scripted_console.h"
#include "support/test_records.h"

namespace voldrin::module {
namespace {

using voldrin::test::InTempDir;

// Both lists are in file-letter order, not the D, E, A, B, C order in which a set is written. The
// names are spelled out here so that the expected files do not come from the same table that the
// tested code uses.
const char* const kSaved[] = {"LIFA.DAT", "LIFB.DAT", "LIFC.DAT", "LIFD.DAT", "LIFE.DAT"};
const char* const kWorking[] = {"LIFF.DAT", "LIFG.DAT", "LIFH.DAT", "LIFI.DAT", "LIFJ.DAT"};

// Every quantity the data files hold, each with its own value.
std::vector<float*> stored_numbers(PlanningData& p) {
    // The pointers refer into p, so they are usable only while p lives. Fields 11 and 12 of
    // LIFE.DAT are left out on purpose: a write replaces them with fields 5 and 9, so values of
    // their own could not survive a round trip.
    CarriedValues& k = p.carried;
    std::vector<float*> all = {&p.current.capital_available,
                               &p.current.death_expenses,
                               &p.current.capital_increase,
                               &p.proposed.capital_increase,
                               &p.entered_emergency_fund,
                               &k.a3,
                               &k.a4,
                               &k.a7,
                               &k.a18,
                               &k.a19,
                               &k.b8,
                               &k.b16,
                               &k.b19,
                               &k.b20,
                               &k.c11,
                               &k.c12,
                               &k.c13,
                               &k.c14,
                               &k.d1,
                               &k.d3,
                               &k.e2,
                               &k.e3,
                               &k.e4,
                               &k.e5,
                               &k.e6,
                               &k.e7,
                               &k.e8,
                               &k.e9,
                               &k.e10,
                               &k.e13,
                               &k.e14,
                               &k.e15,
                               &k.e16};
    for (Figure* f : {&p.income_required,     &p.personal_insurance,
                      &p.group_insurance,     &p.mortgage_insurance,
                      &p.other_insurance,     &p.pension_insurance,
                      &p.spouse_income,       &p.other_income,
                      &p.burial_expenses,     &p.savings,
                      &p.retirement_balances, &p.emergency_fund,
                      &p.education_fund,      &p.mortgage_balance,
                      &p.other_debts,         &p.policy_loans,
                      &p.sale_proceeds,       &p.yield_rate,
                      &p.tax_bracket,         &p.after_tax_rate}) {
        // Each Figure adds two entries, current before proposed, so a codec that swaps the two
        // halves is caught as well.
        all.push_back(&f->current);
        all.push_back(&f->proposed);
    }
    return all;
}

// Fills the listed numbers with 1.25, 102.75, 204.25 and so on. These are multiples of a quarter
// and small enough for a float to hold exactly, so the tests can compare with plain equality, and
// two fields exchanged by the codec show up as a mismatch.
PlanningData every_field_distinct() {
    PlanningData p;
    float v = 1.25f;
    for (float* f : stored_numbers(p)) {
        *f = v;
        v += 101.5f;
    }
    // In memory field 11 and 12 of LIFE.DAT mirror fields 5 and 9.
    p.carried.e11 = p.carried.e5;
    // Without this mirroring, a loaded copy would differ from the written one even when the codec
    // is right, because the write puts field 9 into field 12.
    p.carried.e12 = p.carried.e9;
    std::memcpy(p.carried.d7.data(), "TEXT ONE  ", 10);
    // The zero byte and the \x01 inside the text show that all ten bytes are carried as they are.
    // Code that treated the field as a C string would stop after "ab".
    std::memcpy(p.carried.d8.data(), "ab\0\x01xyz  Q", 10);
    return p;
}

// Builds the four bytes by shifting, lowest byte first, so the result does not depend on the byte
// order of the machine. For example 0.5f has the bits 3F000000 and gives 00 00 00 3F.
std::string bytes_of(float v) {
    auto bits = std::bit_cast<uint32_t>(v);
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
}

// The reverse of bytes_of: it starts at the highest byte, at + 3, and shifts down to the lowest.
// The cast to uint8_t keeps a byte above 7F from being sign-extended over the bits already
// gathered. The record must hold at least four bytes from at.
float float_at(const std::string& record, size_t at) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(record[at + static_cast<size_t>(i)]);
    return std::bit_cast<float>(bits);
}

// The loaded object starts empty, so each match must come from the files. The set written first
// stays on disk while the second is checked.
TEST(DataFiles, SaveThenLoadReproducesEveryQuantityInBothSets) {
    InTempDir dir;
    for (DataSet set : {DataSet::saved, DataSet::working}) {
        PlanningData written = every_field_distinct();
        write_data_set(voldrin::test::test_records(), written, set);
        PlanningData loaded;
        read_data_set(voldrin::test::test_records(), loaded, set);
        EXPECT_EQ(loaded, written);
    }
}

// In LIFA, LIFB and LIFE a number normally takes seven bytes, four of float and three spaces, so
// field n starts at (n - 1) * 7. Field 18 of LIFB is at 119 and field 11 of LIFE at 70. LIFB ends
// differently: field 19 takes 10 bytes from 126 and field 20 the last 4 from 136, which makes 140.
TEST(DataFiles, RecordsHoldTheDocumentedBytes) {
    InTempDir dir;
    PlanningData p;
    p.income_required.current = 0.5f;
    p.carried.e5 = 55;
    p.carried.e9 = 99;
    p.carried.e11 = 1;  // not what is written: field 11 repeats field 5
    p.carried.e12 = 2;  // field 12 repeats field 9
    p.sale_proceeds.proposed = 18;
    p.carried.b19 = 19;
    p.carried.b20 = 20;
    p.tax_bracket.current = 35;
    p.yield_rate.proposed = 10;
    p.after_tax_rate.proposed = 7.5f;
    std::memcpy(p.carried.d7.data(), "ABCDEFGHIJ", 10);
    write_data_set(voldrin::test::test_records(), p, DataSet::saved);

    std::string b = dir.dir().read("LIFB.DAT");
    ASSERT_EQ(b.size(), 140u);
    // The length is passed to std::string because the literal starts with zero bytes and would
    // otherwise read as empty.
    EXPECT_EQ(b.substr(0, 7), std::string("\x00\x00\x00\x3F\x20\x20\x20", 7));
    EXPECT_EQ(b.substr(119, 7), bytes_of(18) + "   ");      // field 18
    EXPECT_EQ(b.substr(126, 10), bytes_of(19) + "      ");  // field 19, 10 bytes
    EXPECT_EQ(b.substr(136, 4), bytes_of(20));              // field 20, 4 bytes

    std::string e = dir.dir().read("LIFE.DAT");
    ASSERT_EQ(e.size(), 112u);
    EXPECT_EQ(e.substr(70, 7), e.substr(28, 7));  // field 11 = field 5
    EXPECT_EQ(e.substr(77, 7), e.substr(56, 7));  // field 12 = field 9
    EXPECT_EQ(float_at(e, 70), 55);
    EXPECT_EQ(float_at(e, 77), 99);

    std::string a = dir.dir().read("LIFA.DAT");
    ASSERT_EQ(a.size(), 140u);
    EXPECT_EQ(a.substr(112, 7), bytes_of(7.5f) + "   ");  // field 17
    EXPECT_EQ(a.substr(133, 7), "       ");               // belongs to no field

    // LIFD packs its numbers without filler, four bytes each, so they end at byte 24. The two
    // ten-byte texts follow and bring the record to 44.
    std::string d = dir.dir().read("LIFD.DAT");
    ASSERT_EQ(d.size(), 44u);
    EXPECT_EQ(d.substr(4, 4), bytes_of(35));
    EXPECT_EQ(d.substr(20, 4), bytes_of(10));
    EXPECT_EQ(d.substr(24, 10), "ABCDEFGHIJ");
    // The second text was not set, so it is written as zero bytes, not as spaces.
    EXPECT_EQ(d.substr(34, 10), std::string(10, '\0'));

    EXPECT_EQ(dir.dir().read("LIFC.DAT").size(), 98u);
    // Writing the saved set must not create files of the working set.
    for (const char* name : kWorking) EXPECT_FALSE(dir.dir().exists(name)) << name;
}

TEST(DataFiles, LoadingTakesField11OfLifeAsField5) {
    InTempDir dir;
    // A hand-made record is needed here because encode_data_set would never give fields 5 and 11
    // different values. The four numbers differ, so the result shows which field was used: 11
    // replaces 5, while 12 is ignored and field 9 keeps its 9.
    std::string e(112, ' ');
    e.replace(28, 4, bytes_of(5));   // field 5
    e.replace(56, 4, bytes_of(9));   // field 9
    e.replace(70, 4, bytes_of(11));  // field 11
    e.replace(77, 4, bytes_of(12));  // field 12
    dir.dir().write("LIFE.DAT", e);
    PlanningData p;
    read_data_set(voldrin::test::test_records(), p, DataSet::saved);
    EXPECT_EQ(p.carried.e5, 11);
    EXPECT_EQ(p.carried.e9, 9);
}

TEST(DataFiles, WriteKeepsWhatAnOldFileHeldAfterItsRecord) {
    InTempDir dir;
    // The record of LIFC is 98 bytes, so the file is one old record plus four bytes. The write
    // replaces the first 98 and the length stays 102.
    dir.dir().write("LIFC.DAT", std::string(98, 'x') + "TAIL");
    PlanningData p;
    p.mortgage_balance.current = 3;
    write_data_set(voldrin::test::test_records(), p, DataSet::saved);
    std::string c = dir.dir().read("LIFC.DAT");
    ASSERT_EQ(c.size(), 102u);
    EXPECT_EQ(c.substr(28, 4), bytes_of(3));
    EXPECT_EQ(c.substr(98), "TAIL");
}

TEST(DataFiles, MissingFilesLoadAsZerosAndAreCreated) {
    InTempDir dir;
    PlanningData written = every_field_distinct();
    write_data_set(voldrin::test::test_records(), written, DataSet::saved);
    ASSERT_EQ(::unlink("LIFA.DAT"), 0);
    // The target starts full of nonzero values, so the zeros found below must have been decoded
    // from the missing file and are not just defaults left in place.
    PlanningData p = every_field_distinct();
    read_data_set(voldrin::test::test_records(), p, DataSet::saved);
    // LIFA.DAT held I(8), I(9), I(11), I(12) and both after-tax rates.
    for (const Figure& f :
         {p.spouse_income, p.other_income, p.savings, p.retirement_balances, p.after_tax_rate}) {
        EXPECT_EQ(f, Figure{});
    }
    EXPECT_EQ(p.income_required, written.income_required);  // LIFB.DAT
    EXPECT_EQ(p.other_debts, written.other_debts);          // LIFC.DAT
    EXPECT_EQ(p.yield_rate, written.yield_rate);            // LIFD.DAT
    EXPECT_EQ(p.carried.e16, written.carried.e16);          // LIFE.DAT
    EXPECT_TRUE(dir.dir().exists("LIFA.DAT"));
    // The read creates the file empty and does not pad it to the record length. The zeros come
    // from decoding a short record.
    EXPECT_EQ(dir.dir().read("LIFA.DAT").size(), 0u);

    // None of the working files exists at this point, so a whole missing set must read as default
    // data and leave five files behind.
    PlanningData fresh;
    read_data_set(voldrin::test::test_records(), fresh, DataSet::working);
    EXPECT_EQ(fresh, PlanningData{});
    for (const char* name : kWorking) EXPECT_TRUE(dir.dir().exists(name)) << name;
}

// Each file breaks the layout in its own way. LIFB ends inside its first float, LIFC runs far past
// its 98 bytes, LIFD has exactly 44 bytes of text, and LIFE stops after three fields. The load
// must neither throw nor reject any of them.
TEST(DataFiles, AnyFileContentLoadsWithoutCrashing) {
    InTempDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    dir.dir().write("LIFA.DAT", "");                          // empty
    dir.dir().write("LIFB.DAT", std::string("\x00\x00", 2));  // short
    dir.dir().write("LIFC.DAT", std::string(5000, '\xff'));   // long, NaN patterns
    dir.dir().write("LIFD.DAT", "garbage!garbage!garbage!garbage!garbage!garb");
    dir.dir().write("LIFE.DAT", bytes_of(nan) + "   " + bytes_of(inf) + "   " + bytes_of(-inf));
    PlanningData p;
    read_data_set(voldrin::test::test_records(), p, DataSet::saved);
    // NaN never equals itself, so these checks need isnan where the infinities can be compared
    // directly.
    EXPECT_TRUE(std::isnan(p.emergency_fund.current));
    EXPECT_TRUE(std::isnan(p.entered_emergency_fund));
    EXPECT_EQ(p.carried.e2, inf);
    EXPECT_EQ(p.carried.e3, -inf);
    EXPECT_EQ(p.income_required, Figure{});
    // What loaded shows in the overflow form rather than breaking the screen.
    EXPECT_NE(format("$#,###,###", p.emergency_fund.current).find('%'), std::string::npos);
    EXPECT_NE(format("$#,###,###", p.carried.e2).find('%'), std::string::npos);
}

TEST(DataFiles, FailedSaveLeavesThePreviousSaveIntact) {
    InTempDir dir;
    write_data_set(voldrin::test::test_records(), every_field_distinct(), DataSet::saved);
    // The bytes are kept, not the decoded values, so that any change to a file is noticed,
    // including one that would decode to the same data.
    std::vector<std::string> before;
    for (const char* name : kSaved) before.push_back(dir.dir().read(name));

    // A directory where the save's journal goes (the journal the first save
    // left removed): the save cannot commit.
    ASSERT_TRUE(std::filesystem::remove("VOLDRIN.JNL"));
    ASSERT_TRUE(std::filesystem::create_directory("VOLDRIN.JNL"));
    // The new data differs from the first save, so a file that was replaced before the failure
    // could not pass as unchanged.
    PlanningData changed;
    changed.income_required.current = 123;
    EXPECT_THROW(write_data_set(voldrin::test::test_records(), changed, DataSet::saved),
                 FatalError);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(dir.dir().read(kSaved[i]), before[i]) << kSaved[i];
    // The names follow the write order of a set. A failed save must not leave temporary files
    // under them.
    for (const char* name : {"LIFD.DAT.tmp", "LIFE.DAT.tmp", "LIFA.DAT.tmp", "LIFB.DAT.tmp"}) {
        EXPECT_FALSE(dir.dir().exists(name)) << name;
    }
}

TEST(DataFiles, DeleteRemovesAllTenFilesAndClearsTheData) {
    // The two modes take different paths. REGULAR mode writes both sets before the removal, while
    // DEMONSTRATION mode writes only the saved set, so there the removal is given five names that
    // have no file. Each pass gets its own directory, which keeps files of one mode out of the
    // other.
    for (float program_mode : {kRegularMode, kDemonstrationMode}) {
        InTempDir dir;
        write_data_set(voldrin::test::test_records(), every_field_distinct(), DataSet::saved);
        Module m{voldrin::test::test_records()};
        m.control = {.analysis_mode = kCurrentVsProposedMode, .program_mode = program_mode};
        m.data = every_field_distinct();
        // These entered values are not among the stored numbers, so every_field_distinct leaves
        // them at their defaults. They are set by hand to show that the delete clears them too.
        m.data.entered_savings = 1;
        m.data.entered_retirement_balances = 2;
        m.data.entered_education_fund = 3;
        m.data.entered_other_debts = 4;
        delete_planning_data(m);
        for (const char* name : kSaved) EXPECT_FALSE(dir.dir().exists(name)) << name;
        for (const char* name : kWorking) EXPECT_FALSE(dir.dir().exists(name)) << name;
        // The analysis mode falls back to CURRENT while the program mode stays as it was.
        EXPECT_EQ(m.control,
                  (ControlRecord{.analysis_mode = kCurrentMode, .program_mode = program_mode}));
        // Only the two text fields survive.
        PlanningData want;
        std::memcpy(want.carried.d7.data(), "TEXT ONE  ", 10);
        std::memcpy(want.carried.d8.data(), "ab\0\x01xyz  Q", 10);
        EXPECT_EQ(m.data, want);
    }
}

TEST(DataFiles, LoadAndSaveFollowTheHandoverCode) {
    InTempDir dir;
    // The two sets differ in one figure, 1000 in the saved set and 2000 in the working set, so
    // that figure alone tells which set a load has read.
    PlanningData saved;
    saved.income_required.current = 1000;
    write_data_set(voldrin::test::test_records(), saved, DataSet::saved);
    PlanningData working;
    working.income_required.current = 2000;
    write_data_set(voldrin::test::test_records(), working, DataSet::working);

    Module m{voldrin::test::test_records()};
    m.control = {.module_request = module_request::questionnaire_print,
                 .program_mode = kRegularMode,
                 .handover_code = handover_code::working_set};
    load_planning_data(m);
    EXPECT_EQ(m.data.income_required.current, 2000);
    // Hand-over code 0 is set and written; nothing else changes.
    const ControlRecord want = {.module_request = module_request::questionnaire_print,
                                .program_mode = kRegularMode,
                                .handover_code = handover_code::none};
    EXPECT_EQ(m.control, want);
    // Read back from the file, since a code cleared only in memory would make the next start load
    // the working set again.
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), want);

    load_planning_data(m);  // hand-over code 0 now: the saved set
    EXPECT_EQ(m.data.income_required.current, 1000);

    m.data.income_required.current = 3000;
    m.control.handover_code = handover_code::working_set;
    save_planning_data(m);
    PlanningData p;
    // Code 1 sends the save to the working set, so 3000 is found there and the saved set still
    // holds 1000. Reusing p is fine because each read replaces the figure being checked.
    read_data_set(voldrin::test::test_records(), p, DataSet::working);
    EXPECT_EQ(p.income_required.current, 3000);
    read_data_set(voldrin::test::test_records(), p, DataSet::saved);
    EXPECT_EQ(p.income_required.current, 1000);
}

// A hand-over crashed at any call: after the next start's recovery the control
// file says hand-over 1 exactly when the working set is the new one, so the
// next start never loads an older working set in place of the saved figures.
TEST(DataFiles, HandoverWritesTheControlRecordAndTheWorkingSetAsOneSet) {
    using test::CrashMode;
    using test::MemoryFileSystem;
    // REGULAR mode matters here: in DEMONSTRATION mode write_handover leaves the working set out
    // and there would be no pair to keep together.
    Module m{voldrin::test::test_records()};
    m.control = {.module_request = module_request::questionnaire_print,
                 .program_mode = kRegularMode,
                 .handover_code = handover_code::working_set};
    m.data.income_required.current = 5000;
    // Lays down the state before the hand-over: a control record without code 1 and a working set
    // holding 1000. The counts are reset last, so that call 1 is the first call made by
    // write_handover and not part of this preparation.
    auto lay_out = [](MemoryFileSystem& fs) {
        FileSystemOverride use(fs);
        write_control_record(voldrin::test::test_records(), {.program_mode = kRegularMode});
        PlanningData earlier;
        earlier.income_required.current = 1000;
        write_data_set(voldrin::test::test_records(), earlier, DataSet::working);
        fs.reset_counts();
    };
    // One undisturbed run counts the file system calls. The loop below then crashes at each of
    // them in turn, so calls added to the write path later are covered without changing the test.
    long calls = 0;
    {
        MemoryFileSystem fs;
        lay_out(fs);
        FileSystemOverride use(fs);
        write_handover(m);
        calls = fs.calls();
    }
    for (CrashMode mode : {CrashMode::lose_unsynced, CrashMode::keep_entries, CrashMode::kill}) {
        for (long at = 1; at <= calls; ++at) {
            SCOPED_TRACE("crash mode " + std::to_string(static_cast<int>(mode)) + " at call " +
                         std::to_string(at));
            MemoryFileSystem fs;
            lay_out(fs);
            fs.crash_at_call(at, mode);
            // The override ends with this block, before the restart. The crash exception is
            // expected and dropped, since only what is left in fs matters.
            try {
                FileSystemOverride use(fs);
                write_handover(m);
            } catch (const test::SimulatedCrash&) {
            }
            fs.restart();
            FileSystemOverride use(fs);
            // Recovery has to run before anything is read, because it settles whether the
            // interrupted write counts as done or as never begun.
            voldrin::test::test_records().recover_files();
            ControlRecord control = read_control_record(voldrin::test::test_records());
            PlanningData working;
            read_data_set(voldrin::test::test_records(), working, DataSet::working);
            // Only two outcomes pass: new control record with 5000, or old control record with
            // 1000. Code 1 beside 1000 would fail, and so would no code beside 5000.
            if (control.handover_code == handover_code::working_set) {
                EXPECT_EQ(control, m.control);
                EXPECT_EQ(working.income_required.current, 5000);
            } else {
                EXPECT_EQ(control, (ControlRecord{.program_mode = kRegularMode}));
                EXPECT_EQ(working.income_required.current, 1000);
            }
        }
    }
}

}  // namespace
}  // namespace voldrin::module
