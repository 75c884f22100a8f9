// The planning data: every figure of the capital needs analysis, current and
// proposed, and the values the data files carry along.
#pragma once

#include <array>
#include <string>

namespace voldrin::module {

// One questionnaire line: its current and its proposed value.
struct Figure {
    float current = 0;
    float proposed = 0;
    bool operator==(const Figure&) const = default;
};

// The computed quantities of one situation (current or proposed).
struct Result {
    float capital_available = 0;    // I(2)+I(3)+I(4)+I(6)+I(11)+I(5)+I(12)+I(18)
    float death_expenses = 0;       // I(10)+I(13)+I(14)+I(15)+I(16)+I(17)
    float net_capital = 0;          // capital available - death expenses
    float income_from_capital = 0;  // net capital * after-tax rate / 1200, at least 0
    float other_income = 0;         // I(8) + I(9)
    float monthly_shortfall = 0;    // I(1) - (other income + income from capital)
    float capital_increase = 0;     // shortfall * 1200 / after-tax rate, at least 0
    bool operator==(const Result&) const = default;
};

// Values the data files hold that the module reads and writes back without
// computing from them, named by file letter and field number.
struct CarriedValues {
    float a3 = 0, a4 = 0, a7 = 0, a18 = 0, a19 = 0;
    float b8 = 0, b16 = 0, b19 = 0, b20 = 0;
    float c11 = 0, c12 = 0, c13 = 0, c14 = 0;
    float d1 = 0, d3 = 0;
    float e2 = 0, e3 = 0, e4 = 0, e5 = 0, e6 = 0, e7 = 0, e8 = 0, e9 = 0, e10 = 0;
    float e11 = 0, e12 = 0, e13 = 0, e14 = 0, e15 = 0, e16 = 0;
    // The two 10-character texts of LIFD.DAT (fields 7 and 8), kept byte for byte.
    std::array<char, 10> d7{};
    std::array<char, 10> d8{};
    bool operator==(const CarriedValues&) const = default;
};

struct PlanningData {
    // Questionnaire lines. For I(11), I(12), I(13), I(14) and I(16) `current`
    // is the committed current value (used by the computation and stored);
    // the entered current value is below.
    Figure income_required;      // I(1)
    Figure personal_insurance;   // I(2)
    Figure group_insurance;      // I(3)
    Figure mortgage_insurance;   // I(4)
    Figure other_insurance;      // I(5)
    Figure pension_insurance;    // I(6)
    Figure spouse_income;        // I(8)
    Figure other_income;         // I(9)
    Figure burial_expenses;      // I(10)
    Figure savings;              // I(11)
    Figure retirement_balances;  // I(12)
    Figure emergency_fund;       // I(13)
    Figure education_fund;       // I(14)
    Figure mortgage_balance;     // I(15)
    Figure other_debts;          // I(16)
    Figure policy_loans;         // I(17)
    Figure sale_proceeds;        // I(18)
    Figure yield_rate;           // F(1) before-tax yield rate, percent
    Figure tax_bracket;          // F(2) marginal tax bracket, percent
    Figure after_tax_rate;       // derived by the economic assumptions, percent

    // Entered current values (shown and edited on the entry screens).
    float entered_savings = 0;              // I(11)
    float entered_retirement_balances = 0;  // I(12)
    float entered_emergency_fund = 0;       // I(13)
    float entered_education_fund = 0;       // I(14)
    float entered_other_debts = 0;          // I(16)

    // The computed quantities as of the last computation. The current capital
    // available and death expenses and both capital increases are also stored
    // in the data files.
    Result current;
    Result proposed;

    CarriedValues carried;

    bool operator==(const PlanningData&) const = default;
};

}  // namespace voldrin::module
