// Fixtures of the printing tests: the code-built decks of codedeck.h, a
// printer device context over a picture whose pixels can be read, a print
// system of two printers that records what is spooled, and PDF facts read
// with poppler's pdfinfo and pdftotext.
#pragma once

#include "platform/base/tempfile.h"
#include "platform/print/printer.h"
#include "platform/win/dc.h"
#include "tests/print/codedeck.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PrintTest {

using namespace DocTest;

// A device context of the technology over a white picture of width x height
// pixels at the resolution.
class PictureDc
{
public:
    PictureDc(int width, int height, int technology = DT_RASPRINTER, int dpi = 96)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          m_cr(cairo_create(m_surface))
    {
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_paint(m_cr);
        dc = QelCreateDeviceContext(m_cr, width, height, technology, dpi, dpi);
    }
    ~PictureDc()
    {
        QelDeleteDeviceContext(dc);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    PictureDc(const PictureDc&) = delete;
    PictureDc& operator=(const PictureDc&) = delete;

    // 0xRRGGBB of the pixel.
    DWORD Pixel(int x, int y)
    {
        cairo_surface_flush(m_surface);
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        DWORD value;
        std::memcpy(&value, row + 4 * x, 4);
        return value & 0xFFFFFF;
    }
    // Writes the picture where QEL_PRINT_PNG_DIR says, to look at it.
    void Keep(const char* name)
    {
        const char* folder = std::getenv("QEL_PRINT_PNG_DIR");
        if (folder)
            cairo_surface_write_to_png(m_surface, (std::string(folder) + "/" + name + ".png").c_str());
    }

    HDC dc = nullptr;

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// A print system of "Office" (the default) and "Lab" whose Submit records
// what it got; the PDF it gets is read while it still exists.
class RecordingPrintSystem final : public IQelPrintSystem
{
public:
    RecordingPrintSystem()
    {
        for (const char16_t* name : {u"Office", u"Lab"}) {
            QelPrinterEntry e;
            e.name = name;
            e.driver = u"Generic";
            QelInitDevMode(e.settings, e.name);
            printers.push_back(e);
        }
        QelSetPrintSystem(this);
    }
    ~RecordingPrintSystem() override { QelSetPrintSystem(nullptr); }
    std::vector<QelPrinterEntry> Printers() override { return printers; }
    std::u16string DefaultPrinter() override { return defaultName; }
    bool Submit(const std::u16string& printer, const std::string& pdfFile, const std::u16string& title,
                const DEVMODEW& settings) override
    {
        submittedTo = printer;
        submittedTitle = title;
        submittedCopies = settings.dmCopies;
        std::ifstream in(pdfFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        submittedPdf = bytes.str();
        return accept;
    }

    std::vector<QelPrinterEntry> printers;
    std::u16string defaultName = u"Office";
    bool accept = true;
    std::u16string submittedTo, submittedTitle;
    int submittedCopies = 0;
    std::string submittedPdf;
};

// A private folder for output files.
inline std::string TempFolder()
{
    return QelCreateTempFolder("print-test");
}

inline std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The standard output of a command (poppler's tools).
inline std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The value after "Key:" in pdfinfo's report (of page pages when given).
inline std::string PdfInfo(const std::string& path, const std::string& key, int page = 0)
{
    const std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    std::istringstream report(Run("pdfinfo" + range + " '" + path + "'"));
    std::string line;
    while (std::getline(report, line)) {
        const std::string prefix = page ? "Page" : key + ":";
        if (line.rfind(prefix, 0) != 0 || line.find(key + ":") == std::string::npos) continue;
        std::string value = line.substr(line.find(key + ":") + key.size() + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return {};
}

inline int PdfPages(const std::string& path)
{
    const std::string pages = PdfInfo(path, "Pages");
    return pages.empty() ? -1 : std::stoi(pages);
}

// The page's size in points.
inline void PdfPageSize(const std::string& path, int page, double& width, double& height)
{
    width = height = 0;
    std::sscanf(PdfInfo(path, "size", page).c_str(), "%lf x %lf", &width, &height);
}

// The sizes in points of the pages from the first to `pages`, read in one
// run of pdfinfo.
inline std::vector<std::pair<double, double>> PdfPageSizes(const std::string& path, int pages)
{
    std::vector<std::pair<double, double>> sizes;
    std::istringstream report(Run("pdfinfo -f 1 -l " + std::to_string(pages) + " '" + path + "'"));
    for (std::string line; std::getline(report, line);) {
        const size_t key = line.find(" size:");
        if (line.rfind("Page", 0) != 0 || key == std::string::npos) continue;
        double width = 0, height = 0;
        std::sscanf(line.c_str() + key + 6, "%lf x %lf", &width, &height);
        sizes.emplace_back(width, height);
    }
    return sizes;
}

// Text with every run of white space made one blank.
inline std::string CollapseBlanks(const std::string& raw)
{
    std::string text;
    for (char c : raw) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (blank) {
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else {
            text += c;
        }
    }
    return text;
}

// The text of a page with every run of white space made one blank.
inline std::string PdfText(const std::string& path, int page)
{
    return CollapseBlanks(Run("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " '" + path + "' -"));
}

// The texts of every page (as PdfText gives each), read in one run of
// pdftotext: it ends each page with a form feed.
inline std::vector<std::string> PdfTexts(const std::string& path)
{
    const std::string raw = Run("pdftotext -enc UTF-8 '" + path + "' -");
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t end = raw.find('\f'); end != std::string::npos; end = raw.find('\f', from)) {
        pages.push_back(CollapseBlanks(raw.substr(from, end - from)));
        from = end + 1;
    }
    return pages;
}

inline bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Copies a printed PDF where QEL_PRINT_PNG_DIR says, to look at it.
inline void KeepPdf(const std::string& path, const char* name)
{
    const char* folder = std::getenv("QEL_PRINT_PNG_DIR");
    if (!folder) return;
    std::ifstream in(path, std::ios::binary);
    std::ofstream(std::string(folder) + "/" + name + ".pdf", std::ios::binary) << in.rdbuf();
}

} // namespace PrintTest
