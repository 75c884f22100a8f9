// The capital needs computation.
#pragma once

#include "module/planning_data.h"

namespace voldrin::module {

// Computes every quantity of both situations into data.current and
// data.proposed, in the fixed order; an after-tax rate of exactly 0 first
// becomes 0.001. Formulas are evaluated in double from the stored floats and
// stored as float.
void compute_analysis(PlanningData& data);

// Whether a computed column is short of capital: no income from capital and
// net capital below 0.001.
bool short_of_capital(const Result& column);

// The module screen's negative net capital adjustment of one computed column:
// when it is short of capital the capital increase becomes the death-expense
// deficit plus shortfall * 1200 / rate (0 when below 0.001).
void adjust_for_negative_net_capital(Result& column, float after_tax_rate);

// The figures the module screen shows, and its illustrations print: the
// analysis computed, then each shown column adjusted for negative net
// capital (the current one, and the proposed one unless only the current
// situation is shown).
void compute_shown_analysis(PlanningData& data, bool current_only);

// The capital whose yield at the after-tax rate covers a monthly shortfall.
float capital_for_shortfall(float shortfall, float after_tax_rate);

// The short-of-capital figures of one column of the current vs. proposed
// illustration.
struct ColumnReport {
    float total_income = 0;  // other income plus income from capital
    bool short_of_capital = false;
    float net_capital_shortage = 0;  // 0 unless short of capital
    float cover_amount = 0;          // the capital that covers the net amount
    float increase = 0;              // the capital increase required
};
ColumnReport column_report(const Result& column, float after_tax_rate);

// How the current situation illustration closes.
enum class CurrentClosing {
    not_sufficient,           // A: capital does not provide the monthly income
    adequate,                 // B: capital provides the monthly income
    no_income_required,       // C: capital left and no income to provide
    short_of_death_expenses,  // D: capital does not cover the death expenses
};

// The figures of the current situation illustration beyond the computed
// column, and its closing case.
struct CurrentReport {
    float total_income = 0;           // other income plus income from capital
    float capital_for_shortfall = 0;  // the capital that covers the monthly shortfall (A)
    float shortage = 0;               // the capital short of the death expenses (D)
    float cover_amount = 0;           // the shortfall's capital, 0 when below 0.001 (D)
    float total_increase = 0;         // shortage and the shortfall's capital together (D)
    float life_insurance_total = 0;   // the current life insurance, all kinds
    CurrentClosing closing = CurrentClosing::short_of_death_expenses;
};
// The report of a computed planning data's current column.
CurrentReport current_report(const PlanningData& data);

}  // namespace voldrin::module
