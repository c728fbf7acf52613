#include "app/LogLines.h"

#include <algorithm>

void TLogLines::Append(QByteArrayView text, TLogKind kind)
{
    // A line never spans two blocks; one longer than a block gets a block
    // of its own, as large as it is.
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, text.size()));
    }
    QByteArray &block = m_blocks.back();
    m_lines.push_back({std::uint32_t(m_blocks.size() - 1), std::uint32_t(block.size()), std::uint32_t(text.size()), kind});
    // Within the reserved room: the block's text never moves.
    block.append(text);
}

QByteArrayView TLogLines::Text(qsizetype index) const
{
    const TLine &line = m_lines[size_t(index)];
    return QByteArrayView(m_blocks[line.Block]).sliced(line.Offset, line.Length);
}
