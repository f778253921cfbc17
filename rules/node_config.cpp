#include "rules/node_config.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

#include "rules/node_commands.h"

namespace tally {

namespace {

// The file's field names: what scripts read, never renamed.
const QString kFormatVersion = QStringLiteral("formatVersion");
const QString kMode = QStringLiteral("mode");
const QString kChannel = QStringLiteral("channel");
const QString kInputs = QStringLiteral("inputs");
const QString kDhcp = QStringLiteral("dhcp");
const QString kSwitcher = QStringLiteral("switcher");
const QString kConfiguredAddress = QStringLiteral("configuredAddress");
const QString kReceivers = QStringLiteral("receivers");
const QString kMac = QStringLiteral("mac");
const QString kFirmware = QStringLiteral("firmware");
const QString kSavedBy = QStringLiteral("savedBy");
const QString kSavedAt = QStringLiteral("savedAt");

constexpr int kNineReceivers = 9;
constexpr int kFullCount = 20;
constexpr int kLastInput = 255;

ConfigRead refused(const std::string& field, const std::string& reason) {
    return {std::nullopt, {field, reason}};
}

// "0x0".."0xff" as the decoder writes a MAC byte: lower case, no leading zero.
bool isMacByte(const std::string& text) {
    if (text.size() < 3 || text.size() > 4 || text.compare(0, 2, "0x") != 0) return false;
    if (text.size() == 4 && text[2] == '0') return false;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// "0".."255" without leading zeros, as the decoder writes a firmware number.
bool isByteNumber(const std::string& text) {
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return std::stoi(text) <= 255;
}

std::optional<std::array<std::string, 2>> splitPair(const std::string& text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) {
        return std::nullopt;
    }
    return std::array<std::string, 2>{text.substr(0, at), text.substr(at + 1)};
}

std::optional<int> wholeJsonNumber(const QJsonValue& value, int min, int max) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < min || number > max) return std::nullopt;
    return static_cast<int>(number);
}

std::string range(int min, int max) {
    return "must be a whole number " + std::to_string(min) + ".." + std::to_string(max);
}

// Reads one field of the object into the config, or names what is wrong with it.
class FieldReader {
  public:
    explicit FieldReader(const QJsonObject& object) : object_(object) {}

    std::optional<ConfigProblem> problem;

    std::optional<QJsonValue> take(const QString& name) {
        if (problem) return std::nullopt;
        if (!object_.contains(name)) {
            problem = ConfigProblem{name.toStdString(), "is missing"};
            return std::nullopt;
        }
        return object_.value(name);
    }
    void refuse(const QString& name, const std::string& reason) {
        if (!problem) problem = ConfigProblem{name.toStdString(), reason};
    }
    int integer(const QString& name, int min, int max) {
        const std::optional<QJsonValue> value = take(name);
        if (!value) return 0;
        const std::optional<int> number = wholeJsonNumber(*value, min, max);
        if (!number) refuse(name, range(min, max));
        return number.value_or(0);
    }
    std::string text(const QString& name) {
        const std::optional<QJsonValue> value = take(name);
        if (!value) return {};
        if (!value->isString()) refuse(name, "must be a text");
        return value->toString().toStdString();
    }
    bool boolean(const QString& name) {
        const std::optional<QJsonValue> value = take(name);
        if (!value) return false;
        if (!value->isBool()) refuse(name, "must be true or false");
        return value->toBool();
    }

  private:
    const QJsonObject& object_;
};

}  // namespace

std::optional<ConfigProblem> configProblem(const NodeConfig& config) {
    if (modeName(config.mode).empty()) {
        return ConfigProblem{kMode.toStdString(),
                             "must be BlackMagic, vMix, NetRepiter or AirRepiter"};
    }
    if (!channelCode(config.channel)) return ConfigProblem{kChannel.toStdString(), range(1, 7)};
    if (config.receivers != kNineReceivers && config.receivers != kFullCount) {
        return ConfigProblem{kReceivers.toStdString(), "must be 9 or 20"};
    }
    for (std::size_t k = 0; k < config.inputs.size(); ++k) {
        const std::string field = "inputs[" + std::to_string(k) + "]";
        if (config.inputs[k] < 0 || config.inputs[k] > kLastInput) {
            return ConfigProblem{field, range(0, kLastInput)};
        }
        if (config.receivers == kNineReceivers && k >= kNineReceivers && config.inputs[k] != 0) {
            return ConfigProblem{field, "must be 0: a node with 9 receivers has no receiver " +
                                            std::to_string(k + 1)};
        }
    }
    if (!isCanonicalAddress(config.switcher)) {
        return ConfigProblem{kSwitcher.toStdString(), "must be an address in dotted decimal"};
    }
    if (!isCanonicalAddress(config.configuredAddress)) {
        return ConfigProblem{kConfiguredAddress.toStdString(),
                             "must be an address in dotted decimal"};
    }
    // A node that follows itself follows no switcher: such a file would send a broken setup.
    if (config.switcher == config.configuredAddress) {
        return ConfigProblem{kSwitcher.toStdString(), "must differ from configuredAddress"};
    }
    if (!isMacByte(config.mac[0]) || !isMacByte(config.mac[1])) {
        return ConfigProblem{kMac.toStdString(),
                             "must be two bytes as the node reports them, "
                             "such as 0x1a:0x1"};
    }
    if (!isByteNumber(config.firmware[0]) || !isByteNumber(config.firmware[1])) {
        return ConfigProblem{kFirmware.toStdString(), "must be MAJOR.MINOR, such as 43.5"};
    }
    if (config.toolVersion.empty()) return ConfigProblem{kSavedBy.toStdString(), "is empty"};
    const QDateTime saved =
        QDateTime::fromString(QString::fromStdString(config.savedAt), Qt::ISODate);
    if (!saved.isValid()) {
        return ConfigProblem{kSavedAt.toStdString(),
                             "must be a date and time such as 2026-12-15T13:40:00Z"};
    }
    return std::nullopt;
}

ConfigRead configOf(const NodeRecord& record, const std::string& toolVersion,
                    const std::string& savedAt) {
    NodeConfig config;
    config.mode = record.Mixer_type;
    config.channel = record.Channel;
    config.receivers = record.Tally_Ren[0];
    for (int n = kFirstReceiver; n <= kLastReceiver; ++n) {
        const bool served = config.receivers != kNineReceivers || n <= kNineReceivers;
        config.inputs[static_cast<std::size_t>(n - 1)] =
            served ? record.Tally_Ren[static_cast<std::size_t>(n)] : 0;
    }
    config.dhcp = record.DHCP != 0;
    config.switcher = record.IP_ATEM;
    config.configuredAddress = record.addrEPP;
    config.mac = record.MACad;
    config.firmware = record.FW_NAMBER;
    config.toolVersion = toolVersion;
    config.savedAt = savedAt;
    if (const std::optional<ConfigProblem> problem = configProblem(config)) {
        return {std::nullopt, *problem};
    }
    return {config, {}};
}

std::vector<std::pair<QString, QJsonValue>> configFields(const NodeConfig& config) {
    QJsonArray inputs;
    for (const int input : config.inputs) inputs.append(input);
    return {
        {kMode, QString::fromStdString(modeName(config.mode))},
        {kChannel, config.channel},
        {kInputs, inputs},
        {kDhcp, config.dhcp},
        {kSwitcher, QString::fromStdString(config.switcher)},
        {kConfiguredAddress, QString::fromStdString(config.configuredAddress)},
        {kReceivers, config.receivers},
        {kMac, QString::fromStdString(config.mac[0] + ":" + config.mac[1])},
        {kFirmware, QString::fromStdString(config.firmware[0] + "." + config.firmware[1])},
        {kSavedBy, QString::fromStdString(config.toolVersion)},
        {kSavedAt, QString::fromStdString(config.savedAt)},
    };
}

QByteArray configJson(const NodeConfig& config) {
    QJsonObject object{{kFormatVersion, kConfigFormatVersion}};
    for (const auto& [key, value] : configFields(config)) object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

ConfigRead configFromObject(const QJsonObject& object, const QStringList& otherKeys) {
    const QStringList known{kMode,     kChannel,           kInputs,    kDhcp,
                            kSwitcher, kConfiguredAddress, kReceivers, kMac,
                            kFirmware, kSavedBy,           kSavedAt};
    for (const QString& key : object.keys()) {
        if (!known.contains(key) && !otherKeys.contains(key))
            return refused(key.toStdString(), "is not a field of this format");
    }

    FieldReader read(object);
    NodeConfig config;
    const std::string modeText = read.text(kMode);
    if (!read.problem) {
        config.mode = -1;
        for (std::size_t m = 0; m < mode.size(); ++m) {
            if (mode[m] == modeText) config.mode = static_cast<int>(m);
        }
        if (config.mode < 0)
            read.refuse(kMode, "must be BlackMagic, vMix, NetRepiter or AirRepiter");
    }
    config.channel = read.integer(kChannel, kFirstChannel, kLastChannel);
    if (const std::optional<QJsonValue> inputs = read.take(kInputs)) {
        if (!inputs->isArray() ||
            inputs->toArray().size() != static_cast<int>(config.inputs.size())) {
            read.refuse(kInputs, "must be a list of 20 inputs, one per receiver");
        } else {
            const QJsonArray array = inputs->toArray();
            for (int k = 0; k < array.size() && !read.problem; ++k) {
                const std::optional<int> input = wholeJsonNumber(array[k], 0, kLastInput);
                if (!input) read.refuse("inputs[" + QString::number(k) + "]", range(0, kLastInput));
                config.inputs[static_cast<std::size_t>(k)] = input.value_or(0);
            }
        }
    }
    config.dhcp = read.boolean(kDhcp);
    config.switcher = read.text(kSwitcher);
    config.configuredAddress = read.text(kConfiguredAddress);
    config.receivers = read.integer(kReceivers, 0, kLastInput);
    const std::string mac = read.text(kMac);
    const std::string firmware = read.text(kFirmware);
    config.toolVersion = read.text(kSavedBy);
    config.savedAt = read.text(kSavedAt);
    if (read.problem) return {std::nullopt, *read.problem};

    if (const auto pair = splitPair(mac, ':')) {
        config.mac = *pair;
    } else {
        return refused(kMac.toStdString(),
                       "must be two bytes as the node reports them, such as "
                       "0x1a:0x1");
    }
    if (const auto pair = splitPair(firmware, '.')) {
        config.firmware = *pair;
    } else {
        return refused(kFirmware.toStdString(), "must be MAJOR.MINOR, such as 43.5");
    }
    if (const std::optional<ConfigProblem> problem = configProblem(config)) {
        return {std::nullopt, *problem};
    }
    return {config, {}};
}

ConfigRead parseConfig(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return refused("", "is not JSON (" + error.errorString().toStdString() + " at byte " +
                               std::to_string(error.offset) + ")");
    }
    if (!document.isObject()) return refused("", "must be one JSON object");
    const QJsonObject object = document.object();
    // A studio plan holds many nodes; taking it for one would apply a guess.
    if (object.contains(QLatin1String(kPlanEntriesKey))) {
        return refused("", std::string(kPlanGivenForNode));
    }

    // The version decides what the other fields mean, so it is read first.
    if (!object.contains(kFormatVersion))
        return refused(kFormatVersion.toStdString(), "is missing");
    const std::optional<int> version = wholeJsonNumber(object.value(kFormatVersion), 0, 1 << 30);
    if (!version || *version != kConfigFormatVersion) {
        return refused(kFormatVersion.toStdString(),
                       "must be " + std::to_string(kConfigFormatVersion) +
                           ": this program reads no other format version");
    }
    return configFromObject(object, {kFormatVersion});
}

ConfigRead readConfigFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused("", "cannot be read: " + file.errorString().toStdString());
    }
    return parseConfig(file.readAll());
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString().toStdString());
    // QSaveFile buffers, and its commit does not notice a flush that failed (a full disk): it
    // would put the cut file in place of the old one. So the flush is checked here.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString().toStdString());
    return true;
}

bool writeConfigFile(const QString& path, const NodeConfig& config, std::string* error) {
    if (const std::optional<ConfigProblem> problem = configProblem(config)) {
        if (error) *error = "field \"" + problem->field + "\" " + problem->reason;
        return false;
    }
    return writeWholeFile(path, configJson(config), error);
}

std::string configFileName(const std::array<std::string, 2>& mac) {
    return mac[0] + "-" + mac[1] + ".json";
}

std::string configTimestampNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

}  // namespace tally
