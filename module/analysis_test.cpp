/*
 * Checks the analysis against a sample case with known figures, then probes one rule at a time
 * with small hand-made inputs. Most tests fill a PlanningData, run compute_analysis and compare
 * the Result columns, some applying the negative net capital adjustment afterwards. The
 * CurrentReport tests instead write the computed column directly, so they can reach boundary
 * values without finding inputs that produce them.
 */
#include "module/analysis.h"

#include <gtest/gtest.h>

#include "console/number_format.h"
#include "module/questionnaire_lines.h"

namespace voldrin::module {
namespace {

// A figure to two decimals, the way the sample figures are quoted.
std::string two_decimals(float v) {
    // The wide template pads the number with blanks on the left; they are stripped so that the
    // text compares equal to a plain quoted figure.
    std::string s = format("##########.##", v);
    return s.substr(s.find_first_not_of(' '));
}

// The sample case leaves income required untouched, so it is set here; without it the shortfall
// and capital increase would not match the quoted figures.
PlanningData sample_with_income_required() {
    PlanningData p;
    set_sample_case(p);
    p.income_required = {6000, 6000};
    return p;
}

TEST(Analysis, SampleCaseComputesTheQuotedFigures) {
    PlanningData p = sample_with_income_required();
    compute_analysis(p);
    struct Row {
        const char* name;
        float current, proposed;
        const char *want_current, *want_proposed;
    };
    // The rows copy the results, so they must be built after compute_analysis. The figures chain:
    // 764200 - 497286 = 266914, which at 6.5 yields 1445.78, and 6000 - 3317 - 1445.78 leaves
    // 1237.22. On the proposed side the income exceeds the need, so the shortfall is negative and
    // the increase is floored to 0.
    const Row rows[] = {
        {"capital available", p.current.capital_available, p.proposed.capital_available,
         "764200.00", "926200.00"},
        {"death expenses", p.current.death_expenses, p.proposed.death_expenses, "497286.00",
         "489444.00"},
        {"net capital", p.current.net_capital, p.proposed.net_capital, "266914.00", "436756.00"},
        {"income from capital", p.current.income_from_capital, p.proposed.income_from_capital,
         "1445.78", "2729.73"},
        {"other income", p.current.other_income, p.proposed.other_income, "3317.00", "3317.00"},
        {"shortfall", p.current.monthly_shortfall, p.proposed.monthly_shortfall, "1237.22",
         "-46.73"},
        {"capital increase", p.current.capital_increase, p.proposed.capital_increase, "228409.08",
         "0.00"},
    };
    // Comparing text at two decimals avoids demanding exact float equality for figures that are
    // quoted rounded.
    for (const Row& r : rows) {
        EXPECT_EQ(two_decimals(r.current), r.want_current) << r.name;
        EXPECT_EQ(two_decimals(r.proposed), r.want_proposed) << r.name;
    }
    // The rates and brackets of the sample case.
    EXPECT_EQ(p.after_tax_rate, (Figure{6.5f, 7.5f}));
    EXPECT_EQ(p.tax_bracket, (Figure{35, 25}));
    EXPECT_EQ(p.yield_rate, (Figure{10, 10}));
    EXPECT_EQ(p.entered_education_fund, 35286);
    EXPECT_EQ(p.entered_other_debts, 298000);
}

// Values set beforehand must survive loading the sample case, so the order of the calls is the
// point here.
TEST(Analysis, SampleCaseLeavesIncomeRequiredAndSaleProceeds) {
    PlanningData p;
    p.income_required = {1234, 5678};
    p.sale_proceeds = {11, 22};
    set_sample_case(p);
    EXPECT_EQ(p.income_required, (Figure{1234, 5678}));
    EXPECT_EQ(p.sale_proceeds, (Figure{11, 22}));
}

// The floored rate keeps 0 * 1200 / rate at 0 instead of NaN. Net capital 0 also counts as short
// of capital, so the adjustment does run and must still arrive at 0.
TEST(Analysis, AllZeroGivesFlooredRatesAndZeroEverywhere) {
    PlanningData p;
    compute_analysis(p);
    EXPECT_EQ(p.after_tax_rate, (Figure{0.001f, 0.001f}));
    EXPECT_EQ(p.current, Result{});
    EXPECT_EQ(p.proposed, Result{});
    Result adjusted = p.current;
    adjust_for_negative_net_capital(adjusted, p.after_tax_rate.current);
    EXPECT_EQ(adjusted.capital_increase, 0);
}

TEST(Analysis, SumsAreFormedInDoubleAndStoredAsFloat) {
    // 16777216 + 1 + 1 is 16777216 in float arithmetic but 16777218 in double.
    PlanningData p;
    // Above 16777216 a float can no longer hold every whole number, so adding 1 twice in float
    // would be lost. One large and two small lines go into each total, capital and expenses alike.
    p.personal_insurance.current = 16777216;
    p.group_insurance.current = 1;
    p.mortgage_insurance.current = 1;
    p.burial_expenses.current = 16777216;
    p.emergency_fund.current = 1;
    p.education_fund.current = 1;
    compute_analysis(p);
    EXPECT_EQ(p.current.capital_available, 16777218.0f);
    EXPECT_EQ(p.current.death_expenses, 16777218.0f);
}

TEST(Analysis, NegativeNetCapitalAdjustment) {
    struct Case {
        const char* name;
        float capital, expenses, income_required, other_income, rate;
        float want_shortfall, want_adjusted;
    };
    const Case cases[] = {
        // Deficit 10000 plus shortfall 500 * 1200 / 6 = 100000.
        {"other income below need", 40000, 50000, 2000, 1500, 6, 500, 110000},
        // Deficit 10000 minus surplus 40 * 1200 / 6 = 8000.
        {"small surplus", 40000, 50000, 2000, 2040, 6, -40, 2000},
        // Deficit 10000 minus surplus 100 * 1200 / 6 = 20000: below 0.001.
        {"large surplus", 40000, 50000, 2000, 2100, 6, -100, 0},
        // Net capital exactly 0 counts as below 0.001.
        {"net capital zero", 50000, 50000, 2000, 1500, 6, 500, 100000},
    };
    // Each case uses one line per total, leaving the rest at 0, so the inputs are the totals
    // themselves.
    for (const Case& c : cases) {
        PlanningData p;
        p.personal_insurance.current = c.capital;
        p.burial_expenses.current = c.expenses;
        p.income_required.current = c.income_required;
        p.spouse_income.current = c.other_income;
        p.after_tax_rate.current = c.rate;
        compute_analysis(p);
        // Net capital is 0 or less in every case, so no income comes from it and the shortfall is
        // simply income required minus other income, such as 2000 - 1500 = 500.
        EXPECT_EQ(p.current.income_from_capital, 0) << c.name;
        EXPECT_EQ(p.current.monthly_shortfall, c.want_shortfall) << c.name;
        adjust_for_negative_net_capital(p.current, p.after_tax_rate.current);
        EXPECT_EQ(p.current.capital_increase, c.want_adjusted) << c.name;
    }
}

TEST(Analysis, AdjustmentLeavesPositiveNetCapitalAlone) {
    PlanningData p = sample_with_income_required();
    compute_analysis(p);
    Result before = p.proposed;
    // The proposed net capital is 436756, so the adjustment returns at once and the whole column
    // must stay equal.
    adjust_for_negative_net_capital(p.proposed, p.after_tax_rate.proposed);
    EXPECT_EQ(p.proposed, before);  // net capital positive, shortfall negative: 0 stays
    EXPECT_EQ(p.proposed.capital_increase, 0);
}

// 100000 * -5 / 1200 is negative and floored to 0, which leaves the full 1000 as shortfall.
TEST(Analysis, NegativeRateGivesNoIncomeFromCapital) {
    PlanningData p;
    p.personal_insurance.current = 100000;
    p.income_required.current = 1000;
    p.after_tax_rate.current = -5;
    compute_analysis(p);
    EXPECT_EQ(p.current.income_from_capital, 0);
    EXPECT_EQ(p.current.monthly_shortfall, 1000);
    EXPECT_EQ(p.current.capital_increase, 0);  // 1000 * 1200 / -5 is negative
}

TEST(Analysis, ProposedColumnUsesOnlyProposedInputs) {
    PlanningData a = sample_with_income_required();
    PlanningData b = a;
    b.personal_insurance.current = 1;
    b.other_debts.current = 999999;
    b.after_tax_rate.current = 2;
    b.income_required.current = 1;
    compute_analysis(a);
    compute_analysis(b);
    EXPECT_EQ(a.proposed, b.proposed);
    // Shows that the altered inputs did reach the current column; otherwise equal proposed columns
    // would prove nothing.
    EXPECT_NE(a.current, b.current);
}

// The closing case of the current illustration turns on net capital and the
// shortfall reaching a whole dollar, and on whether any income is required.
TEST(CurrentReport, ClosingCaseByNetCapitalShortfallAndIncome) {
    struct Case {
        float net_capital, shortfall, income_required;
        CurrentClosing want;
    };
    // Values of 1 and 0.99 straddle the limit on each side. The last row shows that a deficit
    // decides the case whatever the shortfall or income required.
    const Case cases[] = {
        {1, 1, 6000, CurrentClosing::not_sufficient},
        {1, 0.99f, 6000, CurrentClosing::adequate},
        {1, 1, 0, CurrentClosing::no_income_required},
        {0.99f, 1, 6000, CurrentClosing::short_of_death_expenses},
        {-500, -100, 0, CurrentClosing::short_of_death_expenses},
    };
    for (const Case& c : cases) {
        PlanningData p;
        // compute_analysis does not run here, so nothing replaces a zero rate, and current_report
        // divides by it.
        p.after_tax_rate = {6, 6};
        p.income_required.current = c.income_required;
        p.current.net_capital = c.net_capital;
        p.current.monthly_shortfall = c.shortfall;
        EXPECT_EQ(current_report(p).closing, c.want)
            << c.net_capital << " " << c.shortfall << " " << c.income_required;
    }
}

// Short of the death expenses: the total increase is one formula in double,
// the cover amount the shortfall's capital floored at 0.001.
TEST(CurrentReport, ShortageCoverAndTotalIncrease) {
    PlanningData p;
    p.after_tax_rate = {7, 7};
    p.current.net_capital = -1000.5f;
    p.current.monthly_shortfall = 10.01f;
    const CurrentReport r = current_report(p);
    EXPECT_EQ(r.shortage, 1000.5f);
    // The double constants force the same double arithmetic as the code, so exact equality can be
    // expected. The cover is about 1716, and with the shortage of 1000.5 the total is about
    // 2716.5.
    EXPECT_EQ(r.cover_amount, static_cast<float>(10.01f * 1200.0 / 7.0));
    EXPECT_EQ(r.total_increase, static_cast<float>(1000.5 + 10.01f * 1200.0 / 7.0));
    // A surplus of 3 gives about -514 of capital, which the cover amount floors to 0.
    p.current.monthly_shortfall = -3;
    EXPECT_EQ(current_report(p).cover_amount, 0);
}

}  // namespace
}  // namespace voldrin::module
