#pragma once
// The median of a benchmark's repeated timings (the upper middle one for an even count).

#include <QVector>
#include <algorithm>

inline double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
