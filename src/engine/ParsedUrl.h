#pragma once

#include <QString>

// A URL held by a task, an item or a worker, split into parts by fixed,
// simple rules that the rest of the engine relies on:
// - every backslash reads as a slash (also in URI);
// - with "://": Protocol is the text before it; the authority runs to the
//   next "/" (consumed), Host is the authority up to its first ":", Port the
//   rest; without "://" these three are empty;
// - Path is the remainder up to and including its last "/", always starting
//   with "/" ("/" when the remainder has none); Document is what follows;
// - a "#" in Document starts the Bookmark; a query is not split off.
// An empty text leaves every part empty.
//
// A crawl holds one of these per found URL, so the parts other than Host
// are kept as places in the URI text and cut out when asked for: six
// strings of their own per item were most of an item's memory. Host stays a
// string, which the items of a task share with it. Copies share both texts.
class TParsedUrl
{
public:
    TParsedUrl() = default;
    explicit TParsedUrl(const QString &uri) { SetURI(uri); }

    // Replaces the whole text and splits it again. A Host equal to
    // `knownHost` shares that text instead of holding a copy: the items of a
    // crawl pass their task's host.
    void SetURI(const QString &uri, const QString &knownHost = QString());

    const QString &URI() const { return m_uri; }
    QString Protocol() const { return m_uri.left(m_protocolLength); }
    const QString &Host() const { return m_host; }
    QString Port() const { return Part(m_port); }
    QString Path() const;
    QString Document() const { return Part(m_document); }
    QString Bookmark() const { return Part(m_bookmark); }

private:
    // A part as a place in m_uri.
    struct TSpan
    {
        int from = 0;
        int length = 0;
    };

    // Positions of a URL fit an int: texts of 2 GB are no URLs a page gives.
    static TSpan Span(qsizetype from, qsizetype to) { return {int(from), int(to - from)}; }
    QString Part(TSpan span) const { return span.length ? m_uri.mid(span.from, span.length) : QString(); }

    QString m_uri;
    QString m_host;
    int m_protocolLength = 0; // the Protocol starts the URI
    TSpan m_port;
    // Path as it stands in the URI, or without the leading "/" that the
    // URI lacks (m_pathSlashAdded).
    TSpan m_path;
    TSpan m_document;
    TSpan m_bookmark;
    bool m_pathSlashAdded = false;
};
