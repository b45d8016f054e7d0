#include "platform/gridvalues.h"

#include "common/datetext.h"
#include "common/numbers.h"
#include "platform/dataset.h"
#include "platform/excelformat.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Values

namespace GridValues {

bool isNumeric(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

QVariant summaryOf(SummaryKind kind, const Dataset *ds, int field, const QVector<int> &rows)
{
    if (kind == SummaryKind::Count)
        return rows.size();
    if (!ds || field < 0 || rows.isEmpty() || kind == SummaryKind::None)
        return QVariant();
    const QVector<DatasetRow> &data = ds->rows();
    long double sum = 0;
    int count = 0;
    QVariant best;
    for (int r : rows) {
        const DatasetRow &row = data.at(r);
        if (field >= row.size())
            continue;
        const QVariant &v = row.at(field);
        if (v.isNull())
            continue;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) {
            sum += v.toDouble();
        } else if (!best.isValid()) {
            best = v;
        } else {
            const int cmp = compareValues(v, best);
            if ((kind == SummaryKind::Min && cmp < 0) || (kind == SummaryKind::Max && cmp > 0))
                best = v;
        }
    }
    if (kind == SummaryKind::Sum)
        return count > 0 ? QVariant(double(sum)) : QVariant();
    if (kind == SummaryKind::Average)
        return count > 0 ? QVariant(double(sum / count)) : QVariant();
    return best;
}

} // namespace GridValues

// ---------------------------------------------------------------------------
// Formats

namespace GridFormat {

bool isDateFormat(const QString &format)
{
    for (const QChar c : format) {
        const char l = c.toLower().toLatin1();
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's')
            return true;
    }
    return false;
}

namespace {

// Splits a number format at the ";" that are not inside quotes.
QStringList sectionsOf(const QString &format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

// One number through one section of a format: the literal text around the
// digit placeholders is kept as written ("记录:0", "0.00%": the value already
// is a percentage, so it is not scaled).
QString numberText(double number, const QString &format)
{
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return format + DisplayFormat::number(number, QString());
    const QString core = format.mid(first, last - first + 1);
    return format.left(first) + DisplayFormat::number(number, core) + format.mid(last + 1);
}

int decimalsOf(const QString &format)
{
    const int dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < format.size() && (format.at(i) == '0' || format.at(i) == '#'); ++i)
            ++decimals;
    return decimals;
}

// Literal text as an Excel format writes it.
QString quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One section of a grid format as an Excel section: the digit placeholders
// as they are, the text around them quoted (so "%" does not scale).
QString excelSection(const QString &section)
{
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i)
        if (section.at(i) == QLatin1Char('0') || section.at(i) == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return quotedLiteral(section);
    return quotedLiteral(section.left(first)) + section.mid(first, last - first + 1)
           + quotedLiteral(section.mid(last + 1));
}

// A date as the database stores it ("yyyy-MM-dd HH:mm:ss", or the day
// alone), read field by field into a moment in UTC: the same date and time of
// day as read in local time, without asking the C library for the time zone
// (which reads the zone's file again on every call). False for anything else.
bool storedMoment(const QVariant &value, QDateTime *moment)
{
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    const int size = text.size();
    if (size != 10 && size != 19)
        return false;
    const QChar *c = text.constData();
    auto digits = [c](int from, int count, int *out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const ushort u = c[i].unicode();
            if (u < '0' || u > '9')
                return false;
            v = v * 10 + (u - '0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!digits(0, 4, &y) || c[4] != QLatin1Char('-') || !digits(5, 2, &mo) || c[7] != QLatin1Char('-')
        || !digits(8, 2, &d))
        return false;
    if (size == 19
        && (c[10] != QLatin1Char(' ') || !digits(11, 2, &h) || c[13] != QLatin1Char(':') || !digits(14, 2, &mi)
            || c[16] != QLatin1Char(':') || !digits(17, 2, &se)))
        return false;
    if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, se))
        return false;
    *moment = QDateTime(QDate(y, mo, d), QTime(h, mi, se), Qt::UTC);
    return true;
}

} // namespace

QString text(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (format.isEmpty()) {
        if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
            return DisplayFormat::number(value.toDouble(), QString());
        return value.toString();
    }
    if (isDateFormat(format)) {
        QDateTime moment;
        if (value.userType() == QMetaType::QDateTime)
            moment = value.toDateTime();
        else if (value.userType() == QMetaType::QDate)
            moment = QDateTime(value.toDate(), QTime(0, 0));
        else if (!storedMoment(value, &moment))
            moment = DateText::parse(value.toString());
        return moment.isValid() ? DisplayFormat::dateTime(moment, format) : value.toString();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const QStringList sections = sectionsOf(format);
    if (sections.size() == 1)
        return numberText(number, format);
    // positive;negative;zero. Zero is judged after rounding to the first
    // section's decimals; the negative section writes the value without its
    // sign; a section without digit placeholders is only its text.
    auto through = [](double v, const QString &section) {
        const bool digits = section.contains(QLatin1Char('0')) || section.contains(QLatin1Char('#'));
        return digits ? numberText(v, section) : section;
    };
    const QString &positive = sections.at(0);
    if (RoundToDecimals(std::fabs(number), decimalsOf(positive)) == 0) {
        const QString zero = sections.value(2);
        return through(0, zero.isEmpty() ? positive : zero);
    }
    if (number < 0 && !sections.at(1).isEmpty())
        return through(-number, sections.at(1));
    return through(number, positive);
}

QString excelNumberFormat(const QString &format)
{
    if (format.isEmpty() || isDateFormat(format))
        return QString();
    QStringList sections = sectionsOf(format);
    // An empty section of the grid's stands for the first one (a negative
    // value keeping its sign); in Excel it would show nothing.
    if (sections.size() > 1 && sections.at(1).isEmpty())
        sections[1] = QLatin1Char('-') + sections.at(0);
    if (sections.size() > 2 && sections.at(2).isEmpty())
        sections[2] = sections.at(0);
    QStringList out;
    for (const QString &section : sections.mid(0, 3))
        out << excelSection(section);
    return out.join(QLatin1Char(';'));
}

} // namespace GridFormat
