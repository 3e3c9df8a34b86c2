// The checks of a record table's options, and their defaults.
#include <algorithm>
#include <cmath>

#include "records/read_record.h"
#include "tables/nga_west2_periods.h"
#include "tables/record_table.h"
#include "tables/table_text.h"

namespace {

[[noreturn]] void refuse(const char* who, const char* what)
{
    failWhole("", format("%s: %s", who, what));
}

// Every value finite and within [low, high] (high excluded when open);
// false for an empty list. x + 0 makes -0 0 and leaves every other value.
bool within(std::vector<double>& values, double low, double high, bool open)
{
    for (double& x : values) {
        if (!(std::isfinite(x) && x >= low && (open ? x < high : x <= high))) {
            return false;
        }
        x = x + 0.0;
    }
    return !values.empty();
}

template <typename Key>
bool repeats(std::vector<Key> keys)
{
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

}  // namespace

void checkTableOptions(const char* who, TableOptions* o)
{
    if (o->periods.empty()) {
        int count = 0;
        const double* periods = ngaWest2Periods(&count);
        o->periods.assign(periods, periods + count);
    }
    for (double T : o->periods) {
        if (!(std::isfinite(T) && T > 0)) {
            refuse(who, "Periods must be a vector of positive, finite periods.");
        }
    }
    if (!within(o->zetas, 0.0, 1.0, true)) {
        refuse(who, "Damping must be a vector of damping ratios, each at least 0 and below 1.");
    }
    if (!within(o->percentiles, 0.0, 100.0, false)) {
        refuse(who, "Percentiles must be a vector of values from 0 to 100.");
    }
    if (o->workers < 0) {
        refuse(who, "Workers must be a whole number, at least 1.");
    }
    if (!(o->shard >= 1 && o->shard <= o->shards)) {
        refuse(who, "Shard must be [k n], whole numbers with 1 <= k <= n.");
    }
    // The table's unit: g, cm/s^2 (also written gal) or m/s^2.
    const std::string units = recordUnitOption(o->units);
    if (units != "g" && units != "cm/s^2" && units != "m/s^2") {
        refuse(who, "Units must be 'g', 'cm/s^2' (or 'gal') or 'm/s^2'.");
    }
    o->units = units;
    // The unit of the files that state none: any unit the readers convert.
    if (!o->recordUnits.empty()) {
        const std::string recordUnits = recordUnitOption(o->recordUnits);
        if (recordUnits.empty()) {
            refuse(who, "RecordUnits must be 'g', 'cm/s^2' (or 'gal'), 'mm/s^2' or 'm/s^2'.");
        }
        o->recordUnits = recordUnits;
    }
    // Periods repeat where two have one column name.
    std::vector<std::string> names;
    for (double T : o->periods) {
        names.push_back(periodColumn(T));
    }
    if (repeats(names)) {
        refuse(who, "Periods repeat a period.");
    }
    if (repeats(o->zetas)) {
        refuse(who, "Damping repeats a damping ratio.");
    }
    if (repeats(o->percentiles)) {
        refuse(who, "Percentiles repeat a percentile.");
    }
}
