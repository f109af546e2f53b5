#pragma once

class TiXmlElement;

// Every entry of a level's "content.xml" is read by a function of one form: it empties `out`,
// reads the entry's element into it and answers whether the entry was usable. A malformed entry
// is said on standard error through ReportContentEntry and leaves its values empty, so that the
// puzzle or script it belongs to cannot be solved.
template <typename Entry>
using ContentEntryReader = bool (*)(const TiXmlElement& element, Entry& out);

// "caldrevin: content.xml: <entry> problem" on standard error, unless reports are quieted.
void ReportContentEntry(const char* entry, const char* problem);

// Reports the entry and empties its values; false, for a reader to return.
template <typename Entry>
bool MalformedContentEntry(const char* const entry, const char* const problem, Entry& out)
{
    ReportContentEntry(entry, problem);
    out = Entry{};
    return false;
}

// Quiets ReportContentEntry for its lifetime when `quiet` is set (a read that only looks).
class ContentReportScope {
public:
    explicit ContentReportScope(bool quiet);
    ContentReportScope(const ContentReportScope&) = delete;
    ContentReportScope& operator=(const ContentReportScope&) = delete;
    ~ContentReportScope();

private:
    bool previous;
};
