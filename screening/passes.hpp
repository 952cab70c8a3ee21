#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/large_pages.hpp"
#include "report.hpp"

// A column of the run, in whole large pages where the host has them. It
// holds up to the count that it was last reserved for, which each pass
// reserves before it fills it: a push never grows it, so the loops that
// fill it hold no code that would.
template <class T>
class Column {
public:
    // Room for n elements, in place of those held.
    void reserve(std::size_t n)
    {
        data_ = {static_cast<T *>(allocate_table(n * sizeof(T))), TableDeleter{n * sizeof(T)}};
        size_ = 0;
        capacity_ = n;
    }

    void push_back(T value)
    {
#ifdef POWERSCREEN_CHECKED
        if (size_ == capacity_)
            std::abort();
#endif
        data_[size_++] = value;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T *data() const { return data_.get(); }
    const T *begin() const { return data_.get(); }
    const T *end() const { return data_.get() + size_; }
    const T &operator[](std::size_t i) const { return data_[i]; }

private:
    std::unique_ptr<T[], TableDeleter> data_{nullptr, {0}};
    std::size_t size_ = 0, capacity_ = 0;
};

// The readings and the flags of the run.
using Readings = Column<double>;
using Flags = Column<std::int32_t>;

// Every row's reading, in row order: entry i is sample_rows[i].reading.
// copy_readings() writes it, select_active_power() reads it; main empties
// it when memory runs out.
extern Readings reading_column;

// How many rows are active power, for what is said before the report.
std::size_t active_power_rows();

// Room in P_list and WT for a reading and a flag of every row, taken before
// the report starts, so that running out of memory leaves no part of it.
void reserve_for_rows(Readings &P_list, Flags &WT);

// The first of the run's four passes: fills reading_column from
// sample_rows. The others select, classify and print the flags.
void copy_readings();

// Appends to P_list the readings of the active-power rows in row order, each
// also reported.
void select_active_power(Readings &P_list, Report &report);

// Appends to WT one flag per reading: 1 when it is above the threshold.
void classify(const Readings &P_list, Flags &WT);

// Reports every flag.
void print_flags(const Flags &WT, Report &report);
