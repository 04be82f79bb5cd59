#include "model/RecordReader.h"

#include <QStringDecoder>
#include <QtEndian>

#include <bit>

#include "base/StringNumbers.h"
#include "model/RecordFileIO.h"

namespace tarvex {

RecordReader::RecordReader(QByteArrayView record, const QString& fileName, qsizetype recordNumber)
    : record_(record), fileName_(fileName), recordNumber_(recordNumber) {}

int16_t RecordReader::Int16() {
    return qFromLittleEndian<int16_t>(Take(sizeof(int16_t)).data());
}

double RecordReader::Double() {
    return std::bit_cast<double>(qFromLittleEndian<uint64_t>(Take(sizeof(uint64_t)).data()));
}

QString RecordReader::Text() {
    const auto size = static_cast<uint16_t>(Int16());
    const QByteArrayView bytes = Take(size);
    // Unlike fromLocal8Bit, this keeps a leading byte-order mark: the text is taken as stored,
    // and a name of only that mark does not come back empty.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // A name that is no valid UTF-8 would come back with replacement characters, be saved so
    // and no longer name its file; two such names would even look alike.
    if (decoder.hasError()) {
        throw RecordFileIO::RecordError(str::LoadNameNotUtf8, fileName_, recordNumber_);
    }
    return text;
}

QByteArrayView RecordReader::Take(qsizetype size) {
    if (size > record_.size() - used_) {
        throw RecordFileIO::RecordError(str::LoadLengthsOverrun, fileName_, recordNumber_);
    }
    const QByteArrayView field = record_.sliced(used_, size);
    used_ += size;
    return field;
}

}  // namespace tarvex
