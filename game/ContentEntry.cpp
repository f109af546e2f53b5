/*
 * Writes complaints about content entries to standard error while one flag shared by all reads
 * allows it; a scope object lowers that flag and later restores it.
 */
#include "game/ContentEntry.h"

#include "compat/win32/Win32Stderr.h"

namespace {

bool g_contentReports = true;

}  // namespace

void ReportContentEntry(const char* const entry, const char* const problem)
{
    if (g_contentReports) {
        SayOnStderr("caldrevin: content.xml: <%s> %s\n", entry, problem);
    }
}

ContentReportScope::ContentReportScope(const bool quiet) : previous(g_contentReports)
{
    if (quiet) {
        g_contentReports = false;
    }
}

ContentReportScope::~ContentReportScope()
{
    // Restoring the saved value, not true, lets scopes nest.
    g_contentReports = previous;
}
