#include "engine/ParsedUrl.h"

void TParsedUrl::SetURI(const QString &uri, const QString &knownHost)
{
    *this = TParsedUrl();
    m_uri = uri;
    m_uri.replace(u'\\', u'/');
    if (m_uri.isEmpty())
        return;

    const qsizetype end = m_uri.size();
    // Where the remainder (the text after the authority's "/") starts, and
    // whether that "/" was there to be consumed.
    qsizetype remainder = 0;
    bool consumedSlash = false;
    const qsizetype scheme = m_uri.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        m_protocolLength = int(scheme);
        const qsizetype authority = scheme + 3;
        const qsizetype slash = m_uri.indexOf(u'/', authority);
        const qsizetype authorityEnd = slash < 0 ? end : slash;
        const qsizetype colon = m_uri.indexOf(u':', authority);
        const bool hasPort = colon >= 0 && colon < authorityEnd;
        const QStringView host = QStringView(m_uri).sliced(authority, (hasPort ? colon : authorityEnd) - authority);
        m_host = host == knownHost ? knownHost : host.toString();
        if (hasPort)
            m_port = Span(colon + 1, authorityEnd);
        consumedSlash = slash >= 0;
        remainder = consumedSlash ? slash + 1 : end;
    }

    // Path is the remainder up to its last "/", given a leading "/" when it
    // has none; the consumed "/" is that leading "/" where there was one.
    const qsizetype last = m_uri.lastIndexOf(u'/');
    const qsizetype pathEnd = last >= remainder ? last + 1 : remainder;
    if (pathEnd > remainder && m_uri.at(remainder) == u'/') {
        m_path = Span(remainder, pathEnd);
    } else if (consumedSlash) {
        m_path = Span(remainder - 1, pathEnd);
    } else {
        m_path = Span(remainder, pathEnd);
        m_pathSlashAdded = true;
    }

    const qsizetype hash = m_uri.indexOf(u'#', pathEnd);
    m_document = Span(pathEnd, hash < 0 ? end : hash);
    if (hash >= 0)
        m_bookmark = Span(hash + 1, end);
}

QString TParsedUrl::Path() const
{
    if (!m_pathSlashAdded)
        return Part(m_path);
    return QLatin1Char('/') + Part(m_path);
}
