#pragma once
// What a benchmark prints of a measurement repeated over several runs: the smallest, the median
// and the largest, since one run on a shared machine says little.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct spread {
	double min, median, max;
};

inline spread spread_of(std::vector<double> v)
{
	if (v.empty())
		return {0, 0, 0};
	std::sort(v.begin(), v.end());
	const std::size_t n = v.size();
	const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
	return {v.front(), median, v.back()};
}

// "min A, median B, max C UNIT", each with the given decimals.
inline std::string spread_text(const spread &s, int decimals, const char *unit)
{
	char text[128];
	std::snprintf(text, sizeof text, "min %.*f, median %.*f, max %.*f %s", decimals, s.min, decimals, s.median, decimals,
	              s.max, unit);
	return text;
}

} // namespace bench
