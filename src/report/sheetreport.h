#pragma once

#include "report/reportrenderer.h"
#include "report/reporttemplate.h"
#include "sheet/workbook.h"

#include <QStandardItemModel>

#include <memory>

// A worksheet laid out for the print engine: every cell a label with its borders, font and
// alignment, a merged range one label across its cells, column widths and row heights as the
// sheet sets them, the whole scaled down where needed to fit the width and height of one page
// of the sheet's paper. Numbers are shown in their cell's number format.
class SheetReport
{
public:
    SheetReport(const Sheet::Workbook &book, const Sheet::Worksheet &sheet, const QString &title);

    const ReportTemplate &reportTemplate() const { return m_template; }
    ReportRenderer &renderer() { return *m_renderer; }

    // The text a cell shows: a number in its number format, any other value as it stands.
    static QString displayText(const Sheet::Cell &cell, const Sheet::CellFormat &format);

private:
    ReportTemplate m_template;
    QStandardItemModel m_noRows;
    std::unique_ptr<ReportRenderer> m_renderer;
};
