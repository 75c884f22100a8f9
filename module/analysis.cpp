/*
 * Fills the current and proposed Result columns from the questionnaire figures, one step feeding
 * the next: totals, net capital, income from capital, shortfall, capital increase.
 * compute_analysis must run first, because the adjustment and both report functions read those
 * results and divide by the rate it has made nonzero. The two columns share no input, so a change
 * to one never moves the other.
 */
#include "module/analysis.h"

#include <vector>

#include "module/questionnaire_lines.h"

namespace voldrin::module {

namespace {

// Every formula is evaluated in double from the stored floats and the result
// is stored as a float: these two helpers keep that visible at each step.
double d(float v) {
    return static_cast<double>(v);
}
float store(double v) {
    return static_cast<float>(v);
}

// The member pointer picks the column, so one list of questionnaire lines serves both situations.
float death_expenses(const PlanningData& p, float Figure::*side) {
    return figures_total(p, total_terms(IllustrationSection::death_expenses), side);
}

float capital_available(const PlanningData& p, float Figure::*side) {
    return figures_total(p, total_terms(IllustrationSection::capital), side);
}

float other_income(const PlanningData& p, float Figure::*side) {
    return figures_total(p, group_lines(&QuestionnaireLine::other_income), side);
}

// Cuts off at exactly 0, so tiny positive values survive; at_least_zero also drops those below
// 0.001. A NaN passes through both.
float not_negative(float v) {
    return v < 0 ? 0.0f : v;
}

}  // namespace

void compute_analysis(PlanningData& p) {
    // A rate of 0 would divide by zero below; the replacement stays in memory.
    if (p.after_tax_rate.current == 0) p.after_tax_rate.current = 0.001f;
    if (p.after_tax_rate.proposed == 0) p.after_tax_rate.proposed = 0.001f;

    Result& cur = p.current;
    Result& pro = p.proposed;
    cur.death_expenses = death_expenses(p, &Figure::current);
    pro.death_expenses = death_expenses(p, &Figure::proposed);
    cur.capital_available = capital_available(p, &Figure::current);
    pro.capital_available = capital_available(p, &Figure::proposed);
    // Net capital keeps its sign: a negative value is the deficit that the adjustment and the
    // reports work from.
    cur.net_capital = store(d(cur.capital_available) - d(cur.death_expenses));
    pro.net_capital = store(d(pro.capital_available) - d(pro.death_expenses));
    // For example 266914 * 6.5 / 1200 gives 1445.78. Negative net capital would give negative
    // income and inflate the shortfall, hence the floor at 0.
    cur.income_from_capital =
        not_negative(store(d(cur.net_capital) * d(p.after_tax_rate.current) / 1200.0));
    pro.income_from_capital =
        not_negative(store(d(pro.net_capital) * d(p.after_tax_rate.proposed) / 1200.0));
    cur.other_income = other_income(p, &Figure::current);
    pro.other_income = other_income(p, &Figure::proposed);
    // Stays signed: a negative shortfall is a monthly surplus, which the adjustment later sets
    // against the deficit.
    cur.monthly_shortfall =
        store(d(p.income_required.current) - (d(cur.other_income) + d(cur.income_from_capital)));
    pro.monthly_shortfall =
        store(d(p.income_required.proposed) - (d(pro.other_income) + d(pro.income_from_capital)));
    cur.capital_increase =
        not_negative(store(d(cur.monthly_shortfall) * 1200.0 / d(p.after_tax_rate.current)));
    pro.capital_increase =
        not_negative(store(d(pro.monthly_shortfall) * 1200.0 / d(p.after_tax_rate.proposed)));
}

// No floor here: a surplus gives a negative capital, and the rate must not be 0. A shortfall of
// 500 at rate 6 needs 100000.
float capital_for_shortfall(float shortfall, float after_tax_rate) {
    return store(d(shortfall) * 1200 / d(after_tax_rate));
}

namespace {

float at_least_zero(float value) {
    return value < 0.001f ? 0.0f : value;
}

float sum(float a, float b) {
    return store(d(a) + d(b));
}

}  // namespace

ColumnReport column_report(const Result& r, float after_tax_rate) {
    ColumnReport c;
    c.total_income = sum(r.other_income, r.income_from_capital);
    c.short_of_capital = short_of_capital(r);
    c.net_capital_shortage = c.short_of_capital ? -r.net_capital : 0.0f;
    // When short of capital the cover is worked out afresh from the shortfall, because
    // r.capital_increase may already include the deficit after adjust_for_negative_net_capital,
    // and adding the shortage below would count it twice.
    c.cover_amount = at_least_zero(c.short_of_capital
                                       ? capital_for_shortfall(r.monthly_shortfall, after_tax_rate)
                                       : r.capital_increase);
    // With net capital -10000, shortfall 500 and rate 6 this is 10000 + 100000 = 110000. A net
    // capital of exactly 0 leaves no shortage to add, so the column's own increase stands.
    c.increase = c.net_capital_shortage > 0 ? sum(c.net_capital_shortage, c.cover_amount)
                                            : r.capital_increase;
    return c;
}

CurrentReport current_report(const PlanningData& data) {
    const Result& r = data.current;
    const float rate = data.after_tax_rate.current;
    const float income_required = data.income_required.current;
    CurrentReport c;
    c.total_income = sum(r.other_income, r.income_from_capital);
    c.capital_for_shortfall = capital_for_shortfall(r.monthly_shortfall, rate);
    c.shortage = -r.net_capital;
    c.cover_amount = at_least_zero(c.capital_for_shortfall);
    // One formula, evaluated whole: the shortfall's capital is not rounded to
    // a float before the shortage is added.
    c.total_increase = store(d(c.shortage) + d(r.monthly_shortfall) * 1200 / d(rate));
    c.life_insurance_total =
        figures_total(data, group_lines(&QuestionnaireLine::life_insurance), &Figure::current);
    // The order of the tests matters: each branch relies on those above having failed. Net capital
    // from 0 up to just under 1 still falls through to the last case.
    if (r.net_capital >= 1 && income_required != 0 && r.monthly_shortfall >= 1) {
        c.closing = CurrentClosing::not_sufficient;
    } else if (r.net_capital >= 1 && income_required != 0) {
        c.closing = CurrentClosing::adequate;
    } else if (r.net_capital >= 1) {
        c.closing = CurrentClosing::no_income_required;
    } else {
        c.closing = CurrentClosing::short_of_death_expenses;
    }
    return c;
}

// Both tests are needed: a negative rate floors the income to 0 even when net capital is large,
// and such a column is not short.
bool short_of_capital(const Result& column) {
    return column.income_from_capital < 0.001f && column.net_capital < 0.001f;
}

// Changes only capital_increase and reads none of its old value, so a second call gives the same
// result.
void adjust_for_negative_net_capital(Result& column, float after_tax_rate) {
    if (!short_of_capital(column)) return;
    // No income from capital: the capital must first make up the deficit
    // against the death expenses and then earn the whole shortfall.
    float required = store(d(column.death_expenses) - d(column.capital_available) +
                           d(column.monthly_shortfall) * 1200.0 / d(after_tax_rate));
    column.capital_increase = required < 0.001f ? 0.0f : required;
}

void compute_shown_analysis(PlanningData& data, bool current_only) {
    compute_analysis(data);
    // Must follow compute_analysis, which would overwrite the adjusted increase. With current_only
    // the proposed column is still computed, just not adjusted.
    adjust_for_negative_net_capital(data.current, data.after_tax_rate.current);
    if (!current_only) adjust_for_negative_net_capital(data.proposed, data.after_tax_rate.proposed);
}

}  // namespace voldrin::module
