#pragma once

// The figures of a benchmark's runs: every timing a run took, reported as
// the least and the median.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

struct Figures
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const
    {
        std::vector<double> s = values;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// How long f takes, in milliseconds.
inline double milliseconds(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}
