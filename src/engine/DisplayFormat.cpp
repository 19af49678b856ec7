#include "engine/DisplayFormat.h"

#include "base/VariantText.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <cmath>
#include <memory>
#include <optional>

namespace consumo {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// One section of a numeric mask: literal prefix, digit pattern, literal suffix.
struct NumberSection {
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;

    static NumberSection parse(const QString &text)
    {
        NumberSection s;
        int first = -1;
        int last = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'0' || text.at(i) == u'#') {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (first < 0) { // no digits at all: the whole section is literal
            s.prefix = unquote(text);
            return s;
        }
        // A separator directly before the first digit belongs to the pattern.
        while (first > 0 && isPlaceholder(text.at(first - 1)))
            --first;
        s.prefix = unquote(text.left(first));
        s.suffix = unquote(text.mid(last + 1));
        const QString pattern = text.mid(first, last - first + 1);
        const int point = pattern.indexOf(u'.');
        const QString integer = point < 0 ? pattern : pattern.left(point);
        const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
        s.grouping = integer.contains(u',');
        s.minInteger = int(integer.count(u'0'));
        s.minDecimals = int(fraction.count(u'0'));
        s.maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
        return s;
    }

    static QString unquote(const QString &text)
    {
        QString out;
        QChar quote;
        for (QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    }

    // The magnitude's digits as this section rounds it.
    QString digits(double magnitude) const { return QString::number(magnitude, 'f', maxDecimals); }

    // digits: from digits(), of this section or one with the same decimals.
    QString apply(QStringView digits, const QLocale &locale) const
    {
        const qsizetype point = digits.indexOf(u'.');
        QStringView integer = point < 0 ? digits : digits.left(point);
        QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
        while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
            fraction.chop(1);
        if (integer == QLatin1String("0") && minInteger == 0)
            integer = QStringView();
        const qsizetype padding = qMax<qsizetype>(0, minInteger - integer.size());
        const qsizetype width = padding + integer.size();
        const QString separator = grouping && width > 3 ? locale.groupSeparator() : QString();
        // Built in one piece: values are most of a report's texts.
        QString out;
        out.reserve(prefix.size() + width + (width / 3) * separator.size() + fraction.size() + 2 + suffix.size());
        out += prefix;
        for (qsizetype i = 0; i < width; ++i) {
            if (i > 0 && (width - i) % 3 == 0)
                out += separator;
            out += i < padding ? QChar(u'0') : integer.at(i - padding);
        }
        if (!fraction.isEmpty()) {
            out += locale.decimalPoint();
            out += fraction;
        }
        out += suffix;
        return out;
    }

    QString apply(double magnitude, const QLocale &locale) const { return apply(digits(magnitude), locale); }
};

// Digits that round to zero.
bool allZero(QStringView digits)
{
    for (QChar c : digits) {
        if (c != u'0' && c != u'.')
            return false;
    }
    return true;
}

// A parsed mask: positive section, and the negative and zero ones when given.
struct NumberMask {
    NumberSection positive;
    std::optional<NumberSection> negative;
    std::optional<NumberSection> zero;
};

// Layouts use a handful of masks over many values: parse each once. The cache
// is a plain static, freed when the library unloads (a thread_local one would
// keep the library mapped until its thread ends), shared under a lock.
std::shared_ptr<const NumberMask> parsedMask(const QString &mask)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const NumberMask>> cache;
    const QMutexLocker locked(&lock);
    auto it = cache.constFind(mask);
    if (it == cache.cend()) {
        const QStringList sections = mask.split(u';');
        NumberMask m;
        m.positive = NumberSection::parse(sections.value(0));
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            m.negative = NumberSection::parse(sections.at(1));
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            m.zero = NumberSection::parse(sections.at(2));
        // Masks come from layouts; a flood of distinct ones must not grow it forever.
        if (cache.size() >= 256)
            cache.clear();
        it = cache.insert(mask, std::make_shared<const NumberMask>(std::move(m)));
    }
    return *it;
}

QString formatDateParts(QDate d, QTime t, const QString &mask)
{
    QString out;
    bool afterHour = false; // "mm" right after the hour means minutes
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < mask.size() && mask.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < mask.size()) {
        const QChar c = mask.at(i).toLower();
        int n = 1;
        if (c == u'd') {
            n = run(c);
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
            afterHour = false;
        } else if (c == u'm') {
            n = run(c);
            const int v = afterHour ? t.minute() : d.month();
            out += n >= 2 ? two(v) : QString::number(v);
            afterHour = false;
        } else if (c == u'y') {
            n = run(c);
            out += n >= 3 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) : two(d.year() % 100);
            afterHour = false;
        } else if (c == u'h') {
            n = run(c);
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (c == u'n') {
            n = run(c);
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (c == u's') {
            n = run(c);
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
            afterHour = false;
        } else if (c == u'"' || c == u'\'') {
            const int end = int(mask.indexOf(mask.at(i), i + 1));
            const int stop = end < 0 ? int(mask.size()) : end;
            out += mask.mid(i + 1, stop - i - 1);
            n = stop - i + 1;
        } else {
            out += mask.at(i);
        }
        i += n;
    }
    return out;
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &mask, const QLocale &locale)
{
    // Not zero, nor a locale's spelling: the server's own words for them.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const std::shared_ptr<const NumberMask> parsed = parsedMask(mask);
    const NumberMask &m = *parsed;
    const double magnitude = std::fabs(value);
    const QString digits = m.positive.digits(magnitude);
    // A value that rounds to zero prints as zero, never as "-0,00".
    if (allZero(digits))
        return (m.zero ? *m.zero : m.positive).apply(0.0, locale);
    if (value < 0) {
        if (m.negative) {
            return m.negative->maxDecimals == m.positive.maxDecimals ? m.negative->apply(digits, locale)
                                                                     : m.negative->apply(magnitude, locale);
        }
        return QStringLiteral("-") + m.positive.apply(digits, locale);
    }
    return m.positive.apply(digits, locale);
}

QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &mask)
{
    // The value's own wall clock: a server time carried in UTC prints as it is.
    return value.isValid() ? formatDateParts(value.date(), value.time(), mask) : QString();
}

QString DisplayFormat::formatDate(const QDate &value, const QString &mask)
{
    // A date is a calendar day: no time zone decides whether its midnight exists.
    return value.isValid() ? formatDateParts(value, QTime(0, 0), mask) : QString();
}

QString DisplayFormat::plain(const QVariant &value, const QLocale &locale)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return formatNumber(d, QString(), locale);
    }
    return displayText(value, locale);
}

QString DisplayFormat::format(const QVariant &value, const QString &mask, const QLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (mask.isEmpty())
        return plain(value, locale);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(value.toDate(), mask);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), mask);
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        return ok ? formatNumber(d, mask, locale) : value.toString();
    }
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? formatNumber(d, mask, locale) : plain(value, locale);
    }
    }
}

} // namespace consumo
