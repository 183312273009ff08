/*
 * Checks the steps, candidate states and texts of AddPrinterFlow with no window shown, and the
 * parsing of a typed address. A Fixture hands the flow its registry, scheduler, test print and
 * store, and keeps what comes back in vectors. A test picks a kind, then a printer from the list
 * or by address, and works on the candidate the flow makes of it. Test prints stay pending until
 * the test calls the kept callback, while a save through the store shows its result after the
 * events are drained. The flow's callbacks point into the Fixture, so the Fixture is declared
 * first and outlives the flow.
 */
#include "features/printer_settings/add_printer/flow/add_printer_flow.h"
#include "features/printer_settings/add_printer/state/manual_address.h"

#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/network_printer.h"
#include "support/event_loop.h"
#include "support/fake_print_scheduler.h"

#include <gtest/gtest.h>

#include <QObject>

namespace tarlex::printer_settings {
namespace add_printer_flow_test {

using namespace tarlex::printing;

// Expected texts are looked up here rather than spelled out, so a reworded translation does not
// break a test that is about which text is chosen.
AppLocalizations en()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// A flow over a registry whose network source sends nowhere and scans nothing; test prints
// and saves are answered by the test.
struct Fixture {
    // The send function drops its PrintDone and the scanner calls neither of its callbacks. The
    // scanner returns a plain QObject as its handle, so a search starts but gets no host and no
    // end from it.
    std::shared_ptr<NetworkPrinterDiscovery> network = std::make_shared<NetworkPrinterDiscovery>(
        [](const QString&, quint16, const QByteArray&, PrintDone, QObject*) {},
        [](std::function<void(const QString&)>, std::function<void()>) { return std::make_unique<QObject>(); });
    std::shared_ptr<PrinterRegistry> registry = std::make_shared<PrinterRegistry>(
        PrinterPlatform::linux, std::vector<PrinterSource> { { PrinterSourceKind::network, network } });
    std::shared_ptr<test::FakePrintScheduler> scheduler = std::make_shared<test::FakePrintScheduler>();
    // Each entry holds the printer under test and the callback that ends that test print. Until a
    // test calls the callback, the candidate stays in its printing state.
    std::vector<std::pair<SavedPrinter, PrintResultDone>> tests;
    std::vector<SavedPrinter> stored;
    bool storeFails = false;
    std::vector<SavedPrinter> saved;

    // Reads the Fixture's members at the moment of the call, so a test that swaps the registry
    // affects flows opened afterwards. Without hooks the flow starts at the choice of kind; with
    // hooks it starts at the list.
    std::unique_ptr<AddPrinterFlow> open(std::optional<PrinterPickHooks> hooks = std::nullopt)
    {
        AddPrinterFlowParts parts;
        parts.registry = registry;
        parts.scheduler = scheduler;
        parts.storeReceiptWidthMm = 58;
        parts.hooks = std::move(hooks);
        parts.testPrint = [this](const SavedPrinter& printer, TransportPtr, PrintResultDone done) {
            tests.emplace_back(printer, std::move(done));
        };
        parts.store = [this](const SavedPrinter& printer) {
            // The throw comes before the push, so a failed save leaves nothing in stored. The flag
            // is read on each call, which lets one test fail a save and then let the retry
            // through.
            if (storeFails) {
                throw std::runtime_error("disk I/O error");
            }
            stored.push_back(printer);
        };
        auto flow = std::make_unique<AddPrinterFlow>(std::move(parts));
        flow->onSaved = [this](const SavedPrinter& printer) { saved.push_back(printer); };
        return flow;
    }
};

// Walks one flow through both kinds in turn. Each round has to end at the type step, because the
// next round starts by choosing a kind again.
TEST(AddPrinterFlow, StepsFollowTheKindChosen)
{
    Fixture f;
    const auto flow = f.open();
    EXPECT_EQ(flow->step(), AddPrinterStep::type);
    EXPECT_TRUE(flow->discovery().anySearching()) << "the search starts while the kind is chosen";

    struct Case {
        PrinterType type;
        AddPrinterStep list;
        int port;
    };
    // The kind decides both the list step and the port offered for a typed address: 9100 for a
    // receipt printer, 631 for an A4 one.
    for (const Case& c : { Case { PrinterType::receipt, AddPrinterStep::list, 9100 },
             Case { PrinterType::a4, AddPrinterStep::a4, 631 } }) {
        SCOPED_TRACE(static_cast<int>(c.type));
        flow->chooseType(c.type);
        EXPECT_EQ(flow->step(), c.list);
        flow->showManual();
        EXPECT_EQ(flow->step(), AddPrinterStep::manualIp);
        EXPECT_EQ(flow->manualPort(), c.port);
        flow->back();
        EXPECT_EQ(flow->step(), c.list);
        // The dialog choice is picked under both kinds, as the steps around a candidate depend on
        // the kind chosen and not on the transport.
        flow->pick(PdfPrinterChoice::dialog());
        ASSERT_NE(flow->candidate(), nullptr);
        EXPECT_EQ(flow->step(), AddPrinterStep::candidate);
        flow->back();
        EXPECT_EQ(flow->step(), c.list) << "back from the candidate returns to the kind's list";
        EXPECT_EQ(flow->candidate(), nullptr);
        flow->backToType();
        EXPECT_EQ(flow->step(), AddPrinterStep::type);
    }
}

TEST(AddPrinterFlow, ATypedAddressBecomesARawOrAnIppPrinterOnlyOnceValid)
{
    Fixture f;
    const auto flow = f.open();
    flow->chooseType(PrinterType::receipt);
    flow->showManual();
    // The port is valid throughout this loop, so each refusal is due to the host: a number above
    // 255, three numbers instead of four, a space, shell characters, and nothing at all.
    for (const QString& bad : { QStringLiteral("300.1.1.1"), QStringLiteral("1.2.3"), QStringLiteral("a b"),
             QStringLiteral("host;rm -rf /"), QString() }) {
        EXPECT_FALSE(flow->manual(bad, 9100)) << bad.toStdString();
    }
    // The host is valid here and the ports lie just outside 1 to 65535, one on each side.
    EXPECT_FALSE(flow->manual(QStringLiteral("10.0.0.7"), 0));
    EXPECT_FALSE(flow->manual(QStringLiteral("10.0.0.7"), 65536));
    EXPECT_EQ(flow->step(), AddPrinterStep::manualIp) << "nothing invalid leaves the step";

    // The spaces around the host are trimmed before it enters the id. Port 9101 differs from the
    // offered 9100, which shows that the typed port is the one used.
    ASSERT_TRUE(flow->manual(QStringLiteral("  10.0.0.7 "), 9101));
    EXPECT_EQ(flow->step(), AddPrinterStep::candidate);
    const TransportPtr raw = flow->candidate()->transport();
    EXPECT_EQ(raw->id(), QStringLiteral("network:10.0.0.7:9101"));
    EXPECT_NE(dynamic_cast<const NetworkPrinterTransport*>(raw.get()), nullptr);
    // The comparison is by pointer: resolving the id must give back this very transport, not an
    // equal one built anew.
    EXPECT_EQ(f.registry->resolve(raw->id(), {}, std::nullopt), raw) << "the typed printer is remembered";

    flow->back();
    flow->backToType();
    flow->chooseType(PrinterType::a4);
    flow->showManual();
    ASSERT_TRUE(flow->manual(QStringLiteral("office-printer.local"), 631));
    // The cast result is a bare pointer into a transport the candidate holds, so it is used before
    // the flow moves to another step.
    const auto* ipp = dynamic_cast<const PdfPrinterChoice*>(flow->candidate()->transport().get());
    ASSERT_NE(ipp, nullptr);
    EXPECT_EQ(ipp->output(), PdfOutput::ipp);
    EXPECT_EQ(ipp->id(), PdfPrinterChoice::ippId(QStringLiteral("office-printer.local"), 631));
    EXPECT_EQ(flow->candidate()->printer().type, PrinterType::a4);

    // A receipt printer's address on a platform without a network source changes nothing.
    f.registry = std::make_shared<PrinterRegistry>(PrinterPlatform::web, std::vector<PrinterSource> {});
    // A second flow is opened because the first was handed the earlier registry. The address
    // itself is valid, so the refusal comes from the empty list of sources.
    const auto web = f.open();
    web->chooseType(PrinterType::receipt);
    web->showManual();
    EXPECT_FALSE(web->manual(QStringLiteral("10.0.0.7"), 9100));
    EXPECT_EQ(web->step(), AddPrinterStep::manualIp);
}

// Follows a receipt candidate whose test was sent but, by the user's answer, did not come out. The
// switch keeps the host, moves from port 9100 to 631 and makes a new candidate that has to be
// tested afresh.
TEST(AddPrinterFlow, AnOfficePrinterOnTheRawPortIsSwitchedToA4)
{
    Fixture f;
    const auto flow = f.open();
    flow->chooseType(PrinterType::receipt);
    flow->showManual();
    ASSERT_TRUE(flow->manual(QStringLiteral("192.168.1.50"), 9100));
    PrinterCandidateFlow* candidate = flow->candidate();
    EXPECT_EQ(candidate->paper(), PaperSize::roll58) << "the store's 58 mm roll";
    EXPECT_EQ(candidate->hintText(en()), en().printingCandidateHint());
    EXPECT_FALSE(candidate->questionApplies());

    // The Fixture only records the print, so the candidate can be examined while it is still
    // printing, with both test and save disabled.
    candidate->printTest();
    EXPECT_EQ(candidate->test(), CandidateTest::printing);
    EXPECT_FALSE(candidate->testEnabled());
    EXPECT_FALSE(candidate->saveEnabled());
    ASSERT_EQ(f.tests.size(), 1u);
    candidate->printTest();
    EXPECT_EQ(f.tests.size(), 1u) << "a test in progress takes no second press";
    // Answering by hand ends the print. The question applies from here on, because a raw printer
    // reports that the bytes were sent, not that paper came out.
    f.tests[0].second(PrintResult::of(PrintOutcome::printed));
    EXPECT_EQ(candidate->test(), CandidateTest::sent);
    EXPECT_TRUE(candidate->questionApplies());
    EXPECT_EQ(candidate->sentText(en()), en().printingTestAskQuestion());
    candidate->answerCameOut(false);
    EXPECT_EQ(candidate->cameOut(), std::optional<bool>(false));
    // This has to be an ASSERT, since the optional is dereferenced in the call to switchToA4
    // below.
    ASSERT_EQ(candidate->networkHost(), QStringLiteral("192.168.1.50"));

    flow->switchToA4(*candidate->networkHost());
    EXPECT_EQ(flow->type(), PrinterType::a4);
    EXPECT_EQ(flow->step(), AddPrinterStep::candidate);
    // The pointer is fetched again because the switch puts another candidate in place; the earlier
    // pointer is not used after it.
    PrinterCandidateFlow* a4 = flow->candidate();
    EXPECT_EQ(a4->transport()->id(), PdfPrinterChoice::ippId(QStringLiteral("192.168.1.50"), 631));
    EXPECT_EQ(a4->printer().type, PrinterType::a4);
    EXPECT_EQ(a4->printer().kind, PrinterKind::ipp);
    EXPECT_EQ(a4->test(), CandidateTest::idle) << "a fresh, untested candidate";
    EXPECT_FALSE(a4->cameOut().has_value());
    EXPECT_EQ(a4->saveLabel(en()), en().printingSaveAsA4());
    EXPECT_EQ(a4->hintText(en()), en().printingA4CandidateHint());
    // The flow began with a receipt printer, yet back now leads to the A4 list: the switch changed
    // the kind of the whole flow, not just of the candidate.
    flow->back();
    EXPECT_EQ(flow->step(), AddPrinterStep::a4);
}

// Each row pairs a print result with the state, text and fallback mark the candidate must show. A
// cancelled dialog counts as sent and not as failed, with its own text saying it was cancelled.
TEST(AddPrinterFlow, TestOutcomesShowAsTheirTexts)
{
    struct Case {
        const char* name;
        TransportPtr transport;
        PrinterType type;
        PrintResult result;
        CandidateTest test;
        QString text;
        bool fallback;
    };
    const AppLocalizations l = en();
    Fixture f;
    const TransportPtr ipp = PdfPrinterChoice::ipp(QStringLiteral("10.0.0.9"), 631, QStringLiteral("10.0.0.9"));
    const TransportPtr raw = f.network->transportFor(QStringLiteral("10.0.0.7"));
    // The fallback mark is separate from the outcome, so it is set on one failed and one printed
    // result. A failed result with the mark shows two sentences joined by a space: the reason,
    // then the hint about the A4 network printer.
    PrintResult dialogFailed = PrintResult::failedWith(PrinterFailureKind::unsupported);
    dialogFailed.usedDialogFallback = true;
    PrintResult dialogPrinted = PrintResult::of(PrintOutcome::printed);
    dialogPrinted.usedDialogFallback = true;
    const std::vector<Case> cases {
        { "raw printer timed out", raw, PrinterType::receipt, PrintResult::failedWith(PrinterFailureKind::timeout),
            CandidateTest::failed, l.printingFailTimeout(), false },
        { "failure of no kind", raw, PrinterType::receipt, PrintResult::failedWith(std::nullopt), CandidateTest::failed,
            l.printingOutcomeFailed(), false },
        // The IPP send failed and the dialog this build lacks sent nothing: a failure, never printed.
        { "IPP fell back to a dialog that sent nothing", ipp, PrinterType::a4, dialogFailed, CandidateTest::failed,
            l.printingFailUnsupported() + QLatin1Char(' ') + l.printingA4NetworkFail(), true },
        { "IPP printed through the dialog", ipp, PrinterType::a4, dialogPrinted, CandidateTest::sent,
            l.printingTestSent(), true },
        { "dialog cancelled", PdfPrinterChoice::dialog(), PrinterType::a4, PrintResult::of(PrintOutcome::cancelled),
            CandidateTest::sent, l.printingOutcomeCancelled(), false },
        { "A4 printer on a raw port is asked nothing", raw, PrinterType::a4, PrintResult::of(PrintOutcome::printed),
            CandidateTest::sent, l.printingTestSent(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own flow over the shared Fixture, so f.tests grows by one per round
        // and back() is the print just started.
        const auto flow = f.open();
        flow->chooseType(c.type);
        flow->pick(c.transport);
        PrinterCandidateFlow* candidate = flow->candidate();
        candidate->printTest();
        f.tests.back().second(c.result);
        EXPECT_EQ(candidate->test(), c.test);
        EXPECT_EQ(candidate->dialogFallback(), c.fallback);
        // The text to read depends on the state: failedText for a failed test, sentText for the
        // others.
        EXPECT_EQ(c.test == CandidateTest::failed ? candidate->failedText(l) : candidate->sentText(l), c.text);
        // The question applies to none of these rows: the receipt rows failed, and the rows that
        // were sent are of the A4 kind. The receipt printer that printed, in the test above, is
        // the one that is asked.
        EXPECT_FALSE(candidate->questionApplies());
    }
}

TEST(AddPrinterFlow, AFailedSaveEndsTheBusyStateAndKeepsTheCandidate)
{
    Fixture f;
    f.storeFails = true;
    const auto flow = f.open();
    flow->chooseType(PrinterType::receipt);
    flow->pick(f.network->transportFor(QStringLiteral("10.0.0.7")));
    PrinterCandidateFlow* candidate = flow->candidate();
    // save() returns while the save is still busy. The outcome, here the exception thrown by the
    // store, shows once the events have been drained.
    candidate->save();
    EXPECT_TRUE(candidate->saveBusy());
    EXPECT_FALSE(candidate->testEnabled());
    test::drainEvents();
    EXPECT_FALSE(candidate->saveBusy());
    EXPECT_TRUE(candidate->saveFailed());
    EXPECT_TRUE(candidate->saveEnabled()) << "the user may try again";
    EXPECT_TRUE(f.saved.empty()) << "the sheet stays open";
    EXPECT_EQ(flow->candidate(), candidate);

    f.storeFails = false;
    candidate->save();
    // The old failure is cleared as soon as the retry starts, before its result is known, so a
    // stale error does not stand beside a running save.
    EXPECT_FALSE(candidate->saveFailed());
    test::drainEvents();
    ASSERT_EQ(f.saved.size(), 1u);
    // Equal lists of one entry show that the printer reported to onSaved is the one written, and
    // that the failed attempt left no trace in either.
    EXPECT_EQ(f.stored, f.saved);
    // transportFor was given a host with no port, and the id shows that 9100 was filled in.
    EXPECT_EQ(f.saved[0].id, QStringLiteral("network:10.0.0.7:9100"));
    EXPECT_EQ(f.saved[0].paper, std::nullopt) << "saving needs no test, and the roll stays the store's";
}

// With hooks given, the caller's functions take over the test print and the save. The test checks
// that the Fixture's own testPrint and store stay unused while the candidate goes through the same
// states.
TEST(AddPrinterFlow, HooksPickWithoutTheKindStepAndSaveTheirOwnWay)
{
    Fixture f;
    std::vector<PickTestDone> hookTests;
    std::vector<PickSaveDone> hookSaves;
    PrinterPickHooks hooks;
    hooks.saveLabel = QStringLiteral("Use for labels");
    hooks.sentText = QStringLiteral("Label sent");
    // The hooks capture these vectors by reference, so the vectors are declared ahead of the flow
    // that calls into them.
    hooks.onTest = [&](const SavedPrinter&, TransportPtr, PickTestDone done) { hookTests.push_back(std::move(done)); };
    hooks.onSave = [&](const SavedPrinter&, PickSaveDone done) { hookSaves.push_back(std::move(done)); };
    const auto flow = f.open(hooks);
    EXPECT_EQ(flow->step(), AddPrinterStep::list);
    flow->backToType();
    EXPECT_EQ(flow->step(), AddPrinterStep::list) << "no way back to the kind";
    flow->pick(f.network->transportFor(QStringLiteral("10.0.0.7")));
    PrinterCandidateFlow* candidate = flow->candidate();
    EXPECT_EQ(candidate->saveLabel(en()), QStringLiteral("Use for labels"));
    EXPECT_EQ(candidate->testLabel(en()), en().printingTestPrint());

    candidate->printTest();
    ASSERT_EQ(hookTests.size(), 1u);
    EXPECT_TRUE(f.tests.empty());
    // The callback takes a result and an exception pointer. A null pointer means the test ended
    // normally and the result counts.
    hookTests[0]({ std::nullopt, PrintOutcome::printed }, nullptr);
    EXPECT_FALSE(candidate->questionApplies()) << "never asked with hooks";
    EXPECT_EQ(candidate->sentText(en()), QStringLiteral("Label sent"));

    // A hook test that throws ends as a failure of its kind.
    candidate->printTest();
    // With an exception set, the empty result beside it is ignored and the text follows the
    // exception's kind, here busy.
    hookTests[1]({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::busy)));
    EXPECT_EQ(candidate->test(), CandidateTest::failed);
    EXPECT_EQ(candidate->failedText(en()), en().printingFailBusy());

    candidate->save();
    ASSERT_EQ(hookSaves.size(), 1u);
    hookSaves[0](std::make_exception_ptr(std::runtime_error("label store locked")));
    // No events are drained here: the hook's callback ends the busy state at once, unlike a save
    // through the store.
    EXPECT_FALSE(candidate->saveBusy());
    EXPECT_TRUE(candidate->saveFailed());
    EXPECT_TRUE(f.saved.empty());
    candidate->save();
    // A null exception means the hook has saved the printer, so the flow reports it through
    // onSaved exactly once, for the second attempt.
    hookSaves[1](nullptr);
    ASSERT_EQ(f.saved.size(), 1u);
    EXPECT_TRUE(f.stored.empty()) << "with hooks the flow writes nothing itself";
    EXPECT_EQ(flow->type(), PrinterType::receipt);
}

// Covers two late endings: a print that reports after the user went back, and a save whose flow is
// destroyed before the events run.
TEST(AddPrinterFlow, ReportsAfterTheCandidateWentChangeNothing)
{
    Fixture f;
    auto flow = f.open();
    flow->chooseType(PrinterType::receipt);
    flow->pick(f.network->transportFor(QStringLiteral("10.0.0.7")));
    flow->candidate()->printTest();
    flow->back();
    // The kept callback outlives the candidate that made it, so calling it now must be harmless
    // and must not mark the next candidate as sent.
    f.tests[0].second(PrintResult::of(PrintOutcome::printed));
    EXPECT_EQ(flow->candidate(), nullptr);
    flow->pick(f.network->transportFor(QStringLiteral("10.0.0.7")));
    EXPECT_EQ(flow->candidate()->test(), CandidateTest::idle);
    flow->candidate()->save();
    // The flow goes while its save is still pending. What is checked is that onSaved is not
    // called; whether the store was written is left open.
    flow.reset();
    test::drainEvents();
    EXPECT_TRUE(f.saved.empty()) << "a save ending after the sheet closed changes nothing";
}

// Both fields are checked each time, so two bad values are flagged together, as in the row with
// "-bad-" and "x". The address is set only when both pass; "0631" is read as the number 631.
TEST(ManualAddress, FieldsAreCheckedOnSubmit)
{
    struct Case {
        QString host;
        QString port;
        bool hostInvalid;
        bool portInvalid;
        std::optional<ManualAddress> address;
    };
    const std::vector<Case> cases {
        { " 192.168.1.50 ", "9100", false, false, ManualAddress { "192.168.1.50", 9100 } },
        { "printer-2.shop.local", "0631", false, false, ManualAddress { "printer-2.shop.local", 631 } },
        { "192.168.1.256", "9100", true, false, std::nullopt },
        { "1.2.3", "9100", true, false, std::nullopt },
        { "", "9100", true, false, std::nullopt },
        { "10.0.0.7", "0", false, true, std::nullopt },
        { "10.0.0.7", "65536", false, true, std::nullopt },
        { "10.0.0.7", "", false, true, std::nullopt },
        { "-bad-", "x", true, true, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + QLatin1Char('|') + c.port).toStdString());
        const ManualAddressCheck check = checkManualAddress(c.host, c.port);
        EXPECT_EQ(check.hostInvalid, c.hostInvalid);
        EXPECT_EQ(check.portInvalid, c.portInvalid);
        EXPECT_EQ(check.address, c.address);
    }
    // The field keeps digits only and at most five: "9a1-00123" gives 9100123, cut to 91001. That
    // is above 65535, so the range is left to the check on submit.
    EXPECT_EQ(portFieldText(QStringLiteral("9a1-00123")), QStringLiteral("91001"));
}

} // namespace add_printer_flow_test
} // namespace tarlex::printer_settings
