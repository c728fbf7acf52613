#pragma once

#include "engine/TaskViews.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The log's lines as UTF-8, packed into blocks of 64 KB. A crawl of
// 100,000 pictures logs 200,000 lines: as a QByteArray each, the headers,
// the heap's bookkeeping and the room toUtf8 sets aside came to more than
// the text itself.
class TLogLines
{
public:
    void Append(QByteArrayView text, TLogKind kind);
    qsizetype Size() const { return qsizetype(m_lines.size()); }
    // Valid until the next Append.
    QByteArrayView Text(qsizetype index) const;
    TLogKind Kind(qsizetype index) const { return m_lines[size_t(index)].Kind; }

private:
    static constexpr qsizetype kBlockSize = 64 * 1024;

    struct TLine {
        std::uint32_t Block;
        std::uint32_t Offset;
        std::uint32_t Length;
        TLogKind Kind;
    };

    std::vector<QByteArray> m_blocks;
    std::vector<TLine> m_lines;
};
