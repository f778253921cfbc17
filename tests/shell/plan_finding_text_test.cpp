// How the windows word the studio plan's findings: Russian source texts with the planned node
// named by name, address and MAC pair, and every value in its place.

#include <gtest/gtest.h>

#include "shell/finding_text.h"

namespace tally {
namespace {

const FindingNode kCam{"127.0.0.7", {"0x1a", "0x1"}, "Кам 3"};
const FindingNode kOther{"127.0.0.7", {"0x2b", "0x1"}};

struct PlanWording {
    const char* name;
    Finding finding;
    std::string text;
};

void PrintTo(const PlanWording& c, std::ostream* os) {
    *os << c.name;
}

constexpr Severity P = Severity::Problem;
Finding drift(std::vector<std::string> values) {
    return {P, FindingKind::PlanDrift, {kCam}, std::move(values)};
}

class PlanFindingWording : public ::testing::TestWithParam<PlanWording> {};

TEST_P(PlanFindingWording, QuotesTheNamedNodeAndEveryValue) {
    EXPECT_EQ(findingText(GetParam().finding).filled(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlanFindingWording,
    ::testing::Values(
        PlanWording{"missing",
                    {P, FindingKind::PlanMissing, {kCam}, {}},
                    "Проблема: Кам 3 (127.0.0.7, 0x1a:0x1) из плана не ответил"},
        PlanWording{"mode", drift({"mode", "vMix", "BlackMagic"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) режим микшера vMix, по плану "
                    "BlackMagic"},
        PlanWording{"channel", drift({"channel", "2", "4"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) радиоканал 2, по плану 4"},
        PlanWording{"input", drift({"inputs", "7", "3", "5"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) приёмник 5 на входе 7, по плану 3"},
        PlanWording{"dhcp", drift({"dhcp", "on", "off"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) DHCP on, по плану off"},
        PlanWording{"address", drift({"configuredAddress", "127.0.0.9", "127.0.0.7"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) собственный адрес 127.0.0.9, по "
                    "плану 127.0.0.7"},
        PlanWording{"switcher", drift({"switcher", "10.0.0.240", "10.0.0.241"}),
                    "Проблема: у Кам 3 (127.0.0.7, 0x1a:0x1) адрес микшера 10.0.0.240, по плану "
                    "10.0.0.241"},
        PlanWording{"test_mode", drift({"testMode", "on", "off"}),
                    "Проблема: Кам 3 (127.0.0.7, 0x1a:0x1) в тестовом режиме, по плану нет"},
        PlanWording{"address_taken",
                    {P, FindingKind::PlanAddressTaken, {kCam, kOther}, {"127.0.0.7"}},
                    "Проблема: адрес 127.0.0.7 из плана для Кам 3 (127.0.0.7, 0x1a:0x1) занят "
                    "устройством 127.0.0.7 (0x2b:0x1)"},
        PlanWording{"not_in_plan",
                    {Severity::Note, FindingKind::NotInPlan, {kOther}, {}},
                    "Заметка: 127.0.0.7 (0x2b:0x1) нет в плане"}),
    [](const ::testing::TestParamInfo<PlanWording>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tally
