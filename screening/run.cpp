/*
 * Each pass reads what an earlier one filled: reading_column feeds P_list, and P_list feeds WT and
 * the notes.
 */
#include "run.hpp"

#include <utility>

#include "explain.hpp"
#include "report.hpp"

Run run_report(std::FILE *out, const Load &load, Language language, bool gbk_excel)
{
    Run run;
    // Comes first because push_back never grows a column.
    reserve_for_rows(run.P_list, run.WT);
    copy_readings();
    Report report(out);
    select_active_power(run.P_list, report);
    classify(run.P_list, run.WT);
    print_flags(run.WT, report);
    run.write_error = report.close();
    ExportNotes notes = export_notes(run.P_list, load, language, gbk_excel);
    run.empty_note = std::move(notes.empty_report);
    run.cut_note = std::move(notes.last_row);
    return run;
}
