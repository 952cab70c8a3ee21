#include "run.hpp"

#include "explain.hpp"
#include "report.hpp"

Run run_report(std::FILE *out, const Load &load, Language language, bool gbk_excel)
{
    Run run;
    reserve_for_rows(run.P_list, run.WT);
    copy_readings();
    Report report(out);
    select_active_power(run.P_list, report);
    classify(run.P_list, run.WT);
    print_flags(run.WT, report);
    run.write_error = report.close();
    run.empty_note = empty_report_note(run.P_list, load.start, language, gbk_excel);
    run.cut_note = cut_short_note(load, language);
    return run;
}
