/*
 * Collects log lines as packed UTF-8 in TLogLines and shows them as a list whose rows grow in
 * batches. AppendLogLine stores a line and starts the single-shot timer if it is idle. Flush, on
 * the timeout or when called, announces every line past m_shown as one insertion and then emits
 * LinesAdded. rowCount reports only m_shown, so lines still waiting stay out of the view.
 */
#include "app/LogModel.h"

#include <QColor>
#include <QFont>
#include <QTimer>

TLogModel::TLogModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushDelayMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TLogModel::Flush);
}

void TLogModel::AppendLogLine(const QString &line, TLogKind kind)
{
    m_lines.Append(line.toUtf8(), kind);
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void TLogModel::Flush()
{
    m_flushTimer->stop();
    if (m_shown == m_lines.Size())
        return;
    // For example, with 10 lines shown and 13 stored, rows 10 to 12 are inserted.
    beginInsertRows(QModelIndex(), int(m_shown), int(m_lines.Size()) - 1);
    // m_shown is raised between begin and end, so rowCount already counts the new rows when
    // endInsertRows tells the views.
    m_shown = m_lines.Size();
    endInsertRows();
    emit LinesAdded();
}

QStringList TLogModel::Lines() const
{
    QStringList lines;
    lines.reserve(m_lines.Size());
    for (qsizetype line = 0; line < m_lines.Size(); ++line)
        lines.append(QString::fromUtf8(m_lines.Text(line)));
    return lines;
}

int TLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant TLogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TLogKind kind = m_lines.Kind(index.row());
    const bool failure = kind == TLogKind::Failure;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The text is converted back from UTF-8 on each request; nothing is cached.
        return QString::fromUtf8(m_lines.Text(index.row()));
    case Qt::ForegroundRole:
        // A red that reads on light and dark backgrounds alike.
        return failure ? QVariant(QColor(0xd0, 0x30, 0x30)) : QVariant();
    case Qt::FontRole: {
        if (!failure)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::AccessibleDescriptionRole:
        return failure ? QStringLiteral("failure") : QVariant();
    case KindRole:
        return int(kind);
    default:
        return {};
    }
}
