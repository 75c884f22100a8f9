/*
 * Fixes the byte layout of the control record and the rules for turning fields into bytes and
 * back, first on strings in memory, then on OPNS.CTR in a temporary directory. One sample record
 * exists both as fields and as 27 bytes; several tests compare the two forms, cut the bytes short
 * or change the padding. The file tests create their InTempDir first, because the record is read
 * and written in the current directory.
 */
#include "storage/control_record.h"

#include <gtest/gtest.h>

#include "support/in_temp_dir.h"
#include "support/test_records.h"

namespace voldrin {
namespace {

using test::InTempDir;

// Takes ints so that values such as 0xFE can be listed directly, and appends them one by one so
// that zero bytes are kept; a string built from a plain literal would end at the first of them.
std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

std::string encoded(const ControlRecord& r) {
    return encode_control_record(r);
}

// The record the shell writes when it starts the module in REGULAR mode,
// CURRENT mode, laser printer, no presentation.
const std::string kModuleStart =
    bytes_of({0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x20, 0x20, 0x00,
              0x00, 0x04, 0x00, 0x03, 0x00, 0x20, 0x20, 0x00, 0x00, 0x20, 0x20, 0x01, 0x00});

// The same record as kModuleStart, by field: the 2 is at byte 0, the 1 of the analysis mode at 6,
// the 4 at 15, the 3 at 17 and the printer's 1 at 25.
ControlRecord module_start() {
    return {.module_request = 2,
            .analysis_mode = 1,
            .program_mode = 4,
            .handover_code = 3,
            .printer_setup = 1};
}

TEST(ControlRecord, ModuleStartRecordByteForByte) {
    EXPECT_EQ(encoded(module_start()), kModuleStart);
    EXPECT_EQ(decode_control_record(kModuleStart), module_start());
}

TEST(ControlRecord, WideFieldsArePaddedWithBlanks) {
    ControlRecord r;
    r.presentation_step = 10;
    r.handover_code = 3;
    // As a 16-bit number -2 is FFFE, stored low byte first as FE FF. The sign does not run on into
    // the padding, which stays blank.
    r.reserved_9 = -2;
    std::string b = encoded(r);
    EXPECT_EQ(b.substr(8, 5), bytes_of({0x0A, 0x00, 0x20, 0x20, 0x20}));
    EXPECT_EQ(b.substr(17, 4), bytes_of({0x03, 0x00, 0x20, 0x20}));
    EXPECT_EQ(b.substr(21, 4), bytes_of({0xFE, 0xFF, 0x20, 0x20}));
}

TEST(ControlRecord, HalfwayValuesGoToTheEvenInteger) {
    // Halves are exact in a float, so these are true ties: 2.5 goes down to 2 and 3.5 up to 4. The
    // 2.4 and 2.6 show that other fractions go to the nearer integer.
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4},  {-1.5f, -2}, {0.5f, 0},
                                           {1.5f, 2}, {2.4f, 2},  {2.6f, 3},   {-0.0f, 0},
                                           {14, 14},  {-2.5f, -2}};
    for (auto [value, stored] : cases) {
        ControlRecord r;
        r.status_code = value;
        EXPECT_EQ(decode_control_record(encoded(r)).status_code, stored) << value;
    }
}

TEST(ControlRecord, MissingBytesReadAsZeroAndPadBytesAreIgnored) {
    EXPECT_EQ(decode_control_record(""), ControlRecord{});
    // Three bytes hold the first field and the low byte of the second. The missing high byte
    // counts as 0, so the second field reads as 1.
    EXPECT_EQ(decode_control_record(bytes_of({0x02, 0x00, 0x01})),
              (ControlRecord{.module_request = 2, .presentation_flag = 1}));

    std::string zero_pads = kModuleStart;
    // The pad positions: 10 to 12 in the field that starts at 8, 19 and 20 in the one at 17, 23
    // and 24 in the one at 21.
    for (int at : {10, 11, 12, 19, 20, 23, 24}) zero_pads[static_cast<size_t>(at)] = '\0';
    EXPECT_EQ(decode_control_record(zero_pads), module_start());
    std::string odd_pads = kModuleStart;
    for (int at : {10, 11, 12, 19, 20, 23, 24}) odd_pads[static_cast<size_t>(at)] = '\x7F';
    EXPECT_EQ(decode_control_record(odd_pads), module_start());
}

TEST(ControlRecord, NegativeFieldsRoundTrip) {
    ControlRecord r;
    r.reserved_6 = -1;
    // -300 is FED4, so both bytes carry part of the value; decoding from one byte alone would fail
    // here.
    r.reserved_9 = -300;
    EXPECT_EQ(decode_control_record(encoded(r)), r);
}

TEST(ControlFile, FirstReadCreatesEmptyFileAndGivesZeros) {
    InTempDir here;
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), ControlRecord{});
    ASSERT_TRUE(here.dir().exists("OPNS.CTR"));
    // Reading creates the file but writes no zeros into it. The zeros come from decoding an empty
    // string.
    EXPECT_EQ(here.dir().read("OPNS.CTR"), "");
}

TEST(ControlFile, WriteStoresTheWholeRecordAndReadsItBack) {
    InTempDir here;
    write_control_record(voldrin::test::test_records(), module_start());
    EXPECT_EQ(here.dir().read("OPNS.CTR"), kModuleStart);
    EXPECT_EQ(read_control_record(voldrin::test::test_records()), module_start());
    EXPECT_FALSE(here.dir().exists("OPNS.CTR.tmp"));
}

TEST(ControlFile, ShortFileReadsItsMissingBytesAsZero) {
    InTempDir here;
    // Sixteen bytes are positions 0 to 15, so the hand-over code at 17 and the printer set-up at
    // 25 are lost and come back as 0.
    here.dir().write("OPNS.CTR", kModuleStart.substr(0, 16));
    // The program mode's low byte 04 is there, its high byte missing.
    EXPECT_EQ(read_control_record(voldrin::test::test_records()),
              (ControlRecord{.module_request = 2, .analysis_mode = 1, .program_mode = 4}));
}

TEST(ControlFile, NormalisingWrite) {
    InTempDir here;
    // Modes 1 and 2 stay as they are; 0 and the values above 2, here 3 and 14, become 1.
    const std::pair<float, float> modes[] = {{kNoAnalysisMode, kCurrentMode},
                                             {kCurrentMode, kCurrentMode},
                                             {kCurrentVsProposedMode, kCurrentVsProposedMode},
                                             {3, kCurrentMode},
                                             {14, kCurrentMode}};
    for (auto [before, after] : modes) {
        // Starts with request 7, so that the change to 2 can be seen. The other fields hold values
        // other than 0 where they must come through unchanged.
        ControlRecord r{.module_request = module_request::questionnaire_print,
                        .status_code = status_code::saved_after_help,
                        .analysis_mode = before,
                        .presentation_step = presentation_step::module_visited,
                        .program_mode = kRegularMode,
                        .handover_code = handover_code::back_to_shell,
                        .printer_setup = kLaserPrinter};
        normalising_write(voldrin::test::test_records(), r);
        const ControlRecord normalised{.module_request = module_request::fresh_start,
                                       .status_code = status_code::saved_after_help,
                                       .analysis_mode = after,
                                       .presentation_step = presentation_step::module_visited,
                                       .program_mode = kRegularMode,
                                       .handover_code = handover_code::back_to_shell,
                                       .printer_setup = kLaserPrinter};
        // The caller's record is changed as well as the file, so both are compared with the same
        // expected record.
        EXPECT_EQ(r, normalised) << before;
        EXPECT_EQ(read_control_record(voldrin::test::test_records()), normalised) << before;
    }
}

}  // namespace
}  // namespace voldrin
