/*
 * Decodes the calculator's answer, reading plain members directly and handing each element of a
 * nested list to that element type's own decoder.
 */
#include "app/shared/models/calculation_result.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

CostLine CostLine::fromJson(const pj::Json &json)
{
    CostLine line;
    line._title = requireText(json, "title");
    line._monthly = pj::requireDouble(json, "monthly");
    return line;
}

CalculationResult CalculationResult::fromJson(const pj::Json &json)
{
    CalculationResult result;
    result._grossMonthlyCost = pj::requireInt(json, "gross_monthly_cost");
    result._supportMonthlyValue = pj::requireInt(json, "support_monthly_value");
    // Held as a double, so a fraction survives; the two amounts above are integers.
    result._netMonthlyCost = pj::requireDouble(json, "net_monthly_cost");
    // The text "12.5" and the number 12.5 both become the text 12.5.
    result._shareOfIncomePercent = requirePrintable(json, "share_of_income_percent");
    // An exception from one line leaves this function and discards the partly filled result.
    result._lines = pj::listOf<CostLine>(pj::requireArrayMember(json, "lines"), &CostLine::fromJson);
    result._oneTimeCosts = pj::requireDouble(json, "one_time_costs");
    result._oneTimeSupport = pj::requireDouble(json, "one_time_support");
    result._tips = requireTextList(json, "tips");
    result._benefits = pj::listOf<Benefit>(pj::requireArrayMember(json, "benefits"), &Benefit::fromJson);
    return result;
}

} // namespace nestara
