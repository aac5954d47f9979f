// The port on real pseudo-terminals: open and close, bytes out and in, the
// event thread's hand-over, links, and a far end that goes away.
#include "tests/serial/port_fixture.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace qvr::test {
namespace {

using namespace std::chrono_literals;

template <class F> EComPort Raised(F&& f) {
    try {
        f();
    } catch (const EComPort& e) {
        return e;
    }
    ADD_FAILURE() << "no EComPort raised";
    return EComPort(0);
}

using ComPortTest = PortFixture;

TEST_F(ComPortTest, OpensAndClosesTwiceWithEventsInOrder) {
    LinkRecorder rec;
    port->RegisterLink(&rec.link);
    std::vector<std::string> events;
    port->OnBeforeOpen = [&](TCustomComPort*) { events.push_back("BeforeOpen"); };
    port->OnAfterOpen = [&](TCustomComPort* s) {
        EXPECT_TRUE(s->Connected());
        events.push_back("AfterOpen");
    };
    port->OnBeforeClose = [&](TCustomComPort*) { events.push_back("BeforeClose"); };
    port->OnAfterClose = [&](TCustomComPort* s) {
        EXPECT_FALSE(s->Connected());
        events.push_back("AfterClose");
    };
    for (int round = 0; round < 2; ++round) {
        port->Open();
        EXPECT_TRUE(port->Connected());
        port->Open(); // already open: nothing happens
        port->Close();
        EXPECT_FALSE(port->Connected());
        port->Close(); // already closed: nothing happens
    }
    const std::vector<std::string> once = {"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(events, twice);
    // Connection on, line states reported (a pseudo-terminal has none), then
    // line states off and connection off.
    const std::vector<std::string> linkOnce = {"Conn:on", "CTS:off", "DSR:off",  "RLSD:off",
                                               "CTS:off", "DSR:off", "RLSD:off", "Conn:off"};
    std::vector<std::string> linkTwice = linkOnce;
    linkTwice.insert(linkTwice.end(), linkOnce.begin(), linkOnce.end());
    EXPECT_EQ(rec.log, linkTwice);
    port->UnRegisterLink(&rec.link);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, OpeningAMissingDeviceFailsWithTheSystemsErrorNumber) {
    LinkRecorder rec;
    port->RegisterLink(&rec.link);
    port->SetPort("/dev/qvr-no-such-device");
    const EComPort e = Raised([&] { port->Open(); });
    EXPECT_EQ(e.Code(), 1);
    EXPECT_EQ(e.WinCode(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              "Unable to open com port (Error: " + std::to_string(ENOENT) + ")");
    EXPECT_FALSE(port->Connected());
    EXPECT_TRUE(rec.log.empty());
    port->UnRegisterLink(&rec.link);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ASecondOpenerIsRefused) {
    port->Open();
    TComPort other("Other", &handOver);
    other.SetPort(pty.Path());
    const EComPort e = Raised([&] { other.Open(); });
    EXPECT_EQ(e.Code(), 1);
    EXPECT_EQ(e.WinCode(), EBUSY);
    port->Close();
    other.Open(); // free again once the first has closed
    EXPECT_TRUE(other.Connected());
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ReadingOrWritingWhileClosedRaisesPortNotOpen) {
    std::string s;
    for (const EComPort& e : {Raised([&] { port->WriteStr(std::string("A")); }),
                              Raised([&] { port->ReadStr(s, 5); })}) {
        EXPECT_EQ(e.Code(), 24);
        EXPECT_STREQ(e.what(), "Port Not Open");
        EXPECT_EQ(e.WinCode(), -1);
    }
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, WritesOneBytePerCharacter) {
    port->Open();
    EXPECT_EQ(port->WriteStr(std::string("AB")), 2);
    EXPECT_EQ(pty.Receive(2), "AB");
    EXPECT_EQ(port->WriteStr(std::u16string(u"\u3042\u00b5")), 2);
    EXPECT_EQ(pty.Receive(2), "\x42\xb5");
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(port->WriteStr(all), 256);
    EXPECT_EQ(pty.Receive(256), all);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, EmptyWriteSendsNothingAndSignalsNothing) {
    LinkRecorder rec;
    port->Open();
    port->RegisterLink(&rec.link);
    EXPECT_EQ(port->WriteStr(std::string()), 0);
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(pty.Receive(1, 100ms), "");
    port->UnRegisterLink(&rec.link);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, TransmitSignalStaysOnUntilTheTransmitterEmptyEvent) {
    LinkRecorder rec;
    port->Open();
    port->RegisterLink(&rec.link);
    std::vector<std::string> written;
    rec.link.OnTxBuf = [&](TCustomComPort*, const std::uint8_t* b, std::size_t n) {
        written.emplace_back(reinterpret_cast<const char*>(b), n);
    };
    int txEmpty = 0;
    port->OnTxEmpty = [&](TCustomComPort*) { ++txEmpty; };
    port->WriteStr(std::string("RD"));
    EXPECT_EQ(rec.log, std::vector<std::string>{"Tx:on"});
    EXPECT_EQ(written, std::vector<std::string>{"RD"});
    ASSERT_TRUE(PumpUntil([&] { return txEmpty == 1; }));
    // Reported once per write, not again and again while the line is idle.
    PumpFor(300ms);
    EXPECT_EQ(txEmpty, 1);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"Tx:on", "Tx:off", "TxEmpty"}));
    port->UnRegisterLink(&rec.link);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, AWriteAndItsAnswerAreOneHandOverAndASilentLineStillHearsTheWriteEnd) {
    // The end of a write is held briefly for the answer, so that the owner's
    // thread wakes once for both; without an answer it still comes alone.
    // A loaded machine may delay the far end beyond the hold, so one try of
    // four must show the single hand-over.
    std::vector<std::string> seen;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        std::string s;
        sender->ReadStr(s, count);
        seen.push_back("RxChar " + s);
    };
    port->OnTxEmpty = [&](TCustomComPort*) { seen.push_back("TxEmpty"); };
    port->SetEventChar('\n');
    port->Open();
    const auto pumpUntilBoth = [&] {
        int batches = 0;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (seen.size() < 2 && std::chrono::steady_clock::now() < end)
            batches += handOver.WaitAndProcess(10ms);
        return batches;
    };
    int single = 0;
    for (int attempt = 0; attempt < 4 && single == 0; ++attempt) {
        seen.clear();
        port->WriteStr(std::string("RD\r\n"));
        ASSERT_EQ(pty.Receive(4, 1s), "RD\r\n");
        // A sensor takes a few milliseconds to answer.
        std::this_thread::sleep_for(10ms);
        pty.Send("OK\r\n");
        const int batches = pumpUntilBoth();
        ASSERT_EQ(seen.size(), 2u);
        if (batches == 1) {
            ++single;
            // One batch runs its events in their fixed order.
            EXPECT_EQ(seen, (std::vector<std::string>{"RxChar OK\r\n", "TxEmpty"}));
        }
    }
    EXPECT_EQ(single, 1);
    seen.clear();
    port->WriteStr(std::string("RD\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"TxEmpty"});
    EXPECT_EQ(PumpFor(200ms), 0);
    EXPECT_EQ(pty.Receive(4, 1s), "RD\r\n");
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ReceivedBytesArriveAsCharacterCodes) {
    port->Open();
    std::string got;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        std::string s;
        EXPECT_EQ(sender->ReadStr(s, count), count);
        got += s;
    };
    pty.Send("\xb5\x01\xff");
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 3; }));
    EXPECT_EQ(got, "\xb5\x01\xff");
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, NulBytesNeverArriveWithDiscardNull) {
    port->Open();
    std::vector<int> counts;
    std::string got;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        counts.push_back(count);
        std::string s;
        EXPECT_EQ(sender->ReadStr(s, count), count); // the count is what a read delivers
        got += s;
    };
    pty.Send(std::string("\0A\0\0B\0", 6));
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 2; }));
    pty.Send(std::string("\0\0", 2)); // nothing but NULs: no event at all
    PumpFor(150ms);
    EXPECT_EQ(got, "AB");
    int total = 0;
    for (int c : counts) {
        EXPECT_GT(c, 0);
        total += c;
    }
    EXPECT_EQ(total, 2);

    port->Close();
    port->SetDiscardNull(false);
    port->Open();
    got.clear();
    pty.Send(std::string("\0C", 2));
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 2; }));
    EXPECT_EQ(got, std::string("\0C", 2));
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, MergedReceptionGivesOneEventAndAnEmptyQueueGivesNone) {
    port->Open();
    std::vector<int> counts;
    port->OnRxChar = [&](TCustomComPort*, int count) { counts.push_back(count); };
    pty.Send("abc");
    WaitForPendingHandOver(); // the thread now waits with its batch
    pty.Send("defg");
    std::this_thread::sleep_for(50ms);
    PumpFor(200ms);
    EXPECT_EQ(counts, std::vector<int>{7});

    // The handler left the bytes in the queue; new bytes report everything.
    pty.Send("h");
    ASSERT_TRUE(PumpUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.back(), 8);
    std::string s;
    EXPECT_EQ(port->ReadStr(s, 100), 8);

    // An event whose bytes were read before it was handed over fires nothing.
    counts.clear();
    pty.Send("x");
    WaitForPendingHandOver();
    EXPECT_EQ(port->ReadStr(s, 10), 1);
    PumpFor(150ms);
    EXPECT_TRUE(counts.empty());
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, BytesThatArriveWhileAHandlerRunsAreAnnouncedWithoutFurtherInput) {
    // A line delivers an answer a few bytes at a time: the end of it arrives
    // while the handler of the start is still busy (a repaint, a slow listener).
    port->Open();
    std::string got;
    int events = 0;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        if (events++ == 0) {
            pty.Send(".5,>");
            // Wait until they are in the device, then stay busy a little longer.
            int waiting = 0;
            for (int i = 0; i < 200 && waiting < 4; ++i) {
                std::this_thread::sleep_for(1ms);
                ioctl(pty.Slave(), FIONREAD, &waiting);
            }
            std::this_thread::sleep_for(10ms);
        }
        std::string s;
        EXPECT_EQ(sender->ReadStr(s, count), count);
        got += s;
    };
    pty.Send("<AD,M01=1.234,M11=2"); // 19 bytes
    ASSERT_TRUE(PumpUntil([&] { return events > 0; }));
    const auto handled = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] { return got.size() >= 23; }, 1000ms));
    EXPECT_EQ(got, "<AD,M01=1.234,M11=2.5,>");
    RecordProperty("late_bytes_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - handled)
                                        .count()));
    port.reset(); // before the handlers' captures go
}

// When each byte of a far end's answer was written: between `first` and `second`.
struct Written {
    std::chrono::steady_clock::time_point first, second;
};

// The most events the settle rule allows for these writes: a burst goes on
// while the next byte may have followed within 3 ms and the burst is younger
// than 30 ms (each with half a millisecond for the clock reads).
int AllowedEvents(const std::vector<Written>& writes) {
    using namespace std::chrono_literals;
    int bursts = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const bool goesOn = i > 0 && writes[i].second - writes[i - 1].first < 2500us &&
                            writes[i].second - writes[start].first < 29500us;
        if (!goesOn) {
            ++bursts;
            start = i;
        }
    }
    return bursts;
}

TEST_F(ComPortTest, AnAnswerArrivingAtTheLinesPaceIsHandedOverInOneEvent) {
    // A UART delivers an answer byte by byte, about 0.26 ms apart at 38400
    // baud; each hand-over wakes the window thread, so one per byte is waste.
    // A burst whose bytes follow each other within 3 ms and that ends within
    // 30 ms is one event: an answer kept at the line's pace is one. The event
    // character (the line end, last) ends the burst at once, still one event.
    // A loaded machine may stall the far end beyond those limits (the rule
    // then allows one event more for each stall), or stall the kernel's
    // delivery or the reader where the far end cannot see it; so one try of
    // four in each mode must keep to the rule, which a reader that hands
    // over byte by byte never does.
    const std::string answer = "<AD,M01=1.234,M11=2.500,M21=3.750,M31=4.12,ST=0>6F\r\n";
    std::string got;
    int events = 0;
    int flags = 0;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        ++events;
        std::string s;
        EXPECT_EQ(sender->ReadStr(s, count), count);
        got += s;
    };
    port->OnRxFlag = [&](TCustomComPort*) { ++flags; };
    using Clock = std::chrono::steady_clock;
    int paced = 0;
    for (const bool eventChar : {false, true}) {
        int keptToRule = 0;
        SCOPED_TRACE(eventChar ? "event character: line end" : "no event character");
        port->SetEventChar(eventChar ? '\n' : '\0');
        port->SetEvents(eventChar ? AllComEvents : AllComEvents - TComEvents{evRxFlag});
        port->Open();
        for (int attempt = 0; attempt < 4; ++attempt) {
            got.clear();
            events = flags = 0;
            std::vector<Written> writes;
            std::thread far([&] {
                for (char c : answer) {
                    const auto before = Clock::now();
                    pty.Send(std::string(1, c));
                    writes.push_back({before, Clock::now()});
                    // Spinning keeps the pace where a sleep oversleeps.
                    while (Clock::now() < before + 260us) {
                    }
                }
            });
            // The line end's report may follow in a hand-over of its own when
            // the owner's read took it before the event thread saw it.
            const int wantFlags = eventChar ? 1 : 0;
            const bool whole =
                PumpUntil([&] { return got.size() >= answer.size() && flags >= wantFlags; });
            far.join();
            ASSERT_TRUE(whole);
            EXPECT_EQ(got, answer);
            const int allowed = AllowedEvents(writes);
            paced += allowed == 1;
            EXPECT_GE(events, 1);
            keptToRule += events <= allowed;
            EXPECT_EQ(flags, wantFlags) << "attempt " << attempt;
        }
        EXPECT_GE(keptToRule, 1);
        port->Close();
    }
    // How many tries the far end kept at the pace (one event each).
    RecordProperty("paced_answers", paced);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, TheEventCharacterIsReportedEvenWhenTheOwnerReadsItFirst) {
    // The owner may take a frame straight from the device (a read, a count)
    // before the event thread has looked at it, as a loaded machine does
    // when the event thread is not scheduled; the line end still arrived.
    int flags = 0;
    port->OnRxFlag = [&](TCustomComPort*) { ++flags; };
    port->SetEventChar('\n');
    port->Open();
    const std::string frame = "<AD,ST=0>5C\r\n";
    for (int attempt = 1; attempt <= 20; ++attempt) {
        pty.Send(frame);
        std::string got;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (got.size() < frame.size() && std::chrono::steady_clock::now() < end) {
            std::string s;
            port->ReadStr(s, static_cast<int>(frame.size() - got.size()));
            got += s;
        }
        ASSERT_EQ(got, frame);
        EXPECT_TRUE(PumpUntil([&] { return flags >= attempt; })) << "attempt " << attempt;
        PumpFor(5ms); // nothing more: one line end, one report
        ASSERT_EQ(flags, attempt);
    }
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ReadingMoreThanWaitingReturnsAtOnceAndTurnsTheReceiveSignalOff) {
    LinkRecorder rec;
    port->Open();
    port->RegisterLink(&rec.link);
    int events = 0;
    port->OnRxChar = [&](TCustomComPort*, int) { ++events; };
    pty.Send("12345");
    ASSERT_TRUE(PumpUntil([&] { return events > 0 && port->InputCount() == 5; }));
    EXPECT_TRUE(rec.Has("Rx:on"));
    std::string s;
    EXPECT_EQ(port->ReadStr(s, 2), 2);
    EXPECT_EQ(s, "12");
    EXPECT_FALSE(rec.Has("Rx:off")); // bytes still waiting
    EXPECT_EQ(port->ReadStr(s, 1000), 3);
    EXPECT_EQ(s, "345");
    EXPECT_EQ(rec.log.back(), "Rx:off");
    EXPECT_EQ(port->ReadStr(s, 0), 0);
    EXPECT_EQ(s, "");
    port->UnRegisterLink(&rec.link);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, LineSettingsApplyWhileOpenAndWaitForEndUpdate) {
    auto speed = [&] {
        termios t{};
        tcgetattr(pty.Slave(), &t);
        return cfgetospeed(&t);
    };
    auto iflag = [&] {
        termios t{};
        tcgetattr(pty.Slave(), &t);
        return t.c_iflag;
    };
    port->SetBaudRate(br19200); // closed: only stored
    port->Open();
    EXPECT_EQ(speed(), B19200);
    port->SetBaudRate(br57600);
    EXPECT_EQ(speed(), B57600);

    port->BeginUpdate();
    port->SetBaudRate(br115200);
    port->SetDataBits(dbSeven);
    port->Parity().SetBits(prEven);
    port->SetStopBits(sbTwoStopBits);
    port->FlowControl().SetFlowControl(fcSoftware);
    EXPECT_EQ(speed(), B57600);
    EXPECT_FALSE(iflag() & IXON);
    port->EndUpdate();
    EXPECT_EQ(speed(), B115200);
    // A pseudo-terminal keeps no character size or parity, but the software
    // flow control flags show.
    EXPECT_TRUE(iflag() & IXON);
    EXPECT_TRUE(iflag() & IXOFF);
    port->EndUpdate(); // unbalanced: ignored
    port->SetBaudRate(br9600);
    EXPECT_EQ(speed(), B9600);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, PortChangeWhileOpenReopensAtOnceEvenInAnUpdate) {
    PtyPair second;
    port->Open();
    std::vector<std::string> events;
    port->OnAfterClose = [&](TCustomComPort*) { events.push_back("AfterClose"); };
    port->OnAfterOpen = [&](TCustomComPort*) { events.push_back("AfterOpen"); };
    port->BeginUpdate();
    port->SetPort(second.Path());
    EXPECT_EQ(events, (std::vector<std::string>{"AfterClose", "AfterOpen"}));
    EXPECT_TRUE(port->Connected());
    port->WriteStr(std::string("Z"));
    EXPECT_EQ(second.Receive(1), "Z");
    port->EndUpdate();
    // The first device is free again.
    TComPort other("Other", &handOver);
    other.SetPort(pty.Path());
    other.Open();
    EXPECT_TRUE(other.Connected());
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, PropertiesFixedWhileOpenRaise14) {
    port->Open();
    EXPECT_EQ(Raised([&] { port->SetEventThreadPriority(tpHigher); }).Code(), 14);
    port->SetEventThreadPriority(tpNormal); // unchanged: fine
    port->Close();
    port->SetEventThreadPriority(tpHigher);
    EXPECT_EQ(port->EventThreadPriority(), tpHigher);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, LinksRegisterOnceAndAReceivingLinkTakesTheBytes) {
    TComLink a, b;
    port->RegisterLink(&a);
    EXPECT_EQ(Raised([&] { port->RegisterLink(&a); }).Code(), 18);
    EXPECT_EQ(Raised([&] { port->UnRegisterLink(&b); }).Code(), 18);

    std::string viaLink;
    b.OnRxBuf = [&](TCustomComPort*, const std::uint8_t* bytes, std::size_t n) {
        viaLink.append(reinterpret_cast<const char*>(bytes), n);
    };
    port->RegisterLink(&b);
    EXPECT_EQ(Raised([&] { port->SetTriggersOnRxChar(false); }).Code(), 22);
    int rxChar = 0;
    port->OnRxChar = [&](TCustomComPort*, int) { ++rxChar; };
    std::string viaEvent;
    port->OnRxBuf = [&](TCustomComPort*, const std::uint8_t* bytes, int n) {
        viaEvent.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    };
    port->Open();
    pty.Send("hello");
    ASSERT_TRUE(PumpUntil([&] { return viaLink.size() >= 5; }));
    EXPECT_EQ(viaLink, "hello");
    EXPECT_EQ(viaEvent, "hello");
    EXPECT_EQ(rxChar, 0);
    port->UnRegisterLink(&b);
    port->SetTriggersOnRxChar(false); // no receiving link any more
    port->UnRegisterLink(&a);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ClosingServesAPendingHandOver) {
    port->Open();
    std::vector<std::string> seen;
    port->OnTxEmpty = [&](TCustomComPort* sender) {
        seen.push_back(sender->Connected() ? "TxEmpty open" : "TxEmpty closed");
    };
    port->OnRxChar = [&](TCustomComPort*, int count) {
        seen.push_back("RxChar " + std::to_string(count));
    };
    port->WriteStr(std::string("RD"));
    WaitForPendingHandOver(); // the transmitter-empty batch waits for this thread
    pty.Send("abc");
    port->Close();
    EXPECT_FALSE(port->Connected());
    // The batch ran inside Close, with the port still open; the unread input
    // was discarded before, so no reception is reported.
    EXPECT_EQ(seen, std::vector<std::string>{"TxEmpty open"});
    EXPECT_EQ(PumpFor(100ms), 0);
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, AWriteTheFarEndDoesNotTakeEndsAtTheWriteTimeout) {
    port->Timeouts().SetWriteTotalMultiplier(0);
    port->Timeouts().SetWriteTotalConstant(200);
    port->Open();
    // Nobody reads the far end: the terminal's queues fill and the write
    // returns the part the device took instead of blocking for good.
    const std::string big(1 << 20, 'x');
    const int written = port->WriteStr(big);
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
    port.reset();
}

TEST_F(ComPortTest, ClosingFromInsideAnEventHandlerDoesNotLockUp) {
    port->Open();
    int events = 0;
    port->OnRxChar = [&](TCustomComPort* sender, int) {
        ++events;
        sender->Close();
    };
    pty.Send("q");
    ASSERT_TRUE(PumpUntil([&] { return !port->Connected(); }));
    EXPECT_EQ(events, 1);
    port->OnRxChar = nullptr;
    port->Open(); // the stopped thread is collected here
    port->WriteStr(std::string("ok"));
    EXPECT_EQ(pty.Receive(2), "ok");
    port->Close();
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, ClosingAnotherPortFromAnEventHandlerDeliversTheBatchOnce) {
    // Closing serves the hand-over while it waits for the other port's thread;
    // the batch running at that moment must not be served a second time.
    PtyPair otherLine;
    TComPort other("Other", &handOver);
    other.SetPort(otherLine.Path());
    other.Open();
    int deliveries = 0;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        EXPECT_EQ(++deliveries, 1) << "the batch ran again inside the other port's Close";
        other.Close(); // the byte is still waiting here, so a second run would report it
        std::string s;
        sender->ReadStr(s, count);
    };
    port->Open();
    pty.Send("q");
    ASSERT_TRUE(PumpUntil([&] { return deliveries > 0 && !other.Connected(); }));
    PumpFor(150ms);
    EXPECT_EQ(deliveries, 1);
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(port->Connected());
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, FarEndHangingUpMidStreamIsAnErrorAndTheNextWriteFails) {
    port->Open();
    std::string got;
    std::vector<TComErrors> errors;
    port->OnRxChar = [&](TCustomComPort* sender, int count) {
        std::string s;
        sender->ReadStr(s, count);
        got += s;
    };
    port->OnError = [&](TCustomComPort*, TComErrors e) { errors.push_back(e); };
    for (int i = 0; i < 20; ++i)
        pty.Send("<AD:W=1.00,>7F\r\n");
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 16; }));
    pty.HangUp();
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(errors.front().Contains(ceIO));
    // The thread reports the hang-up once and then rests.
    EXPECT_EQ(PumpFor(300ms), 0);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(port->Connected());
    const EComPort e = Raised([&] { port->WriteStr(std::string("RD")); });
    EXPECT_EQ(e.Code(), 2);
    EXPECT_EQ(e.WinCode(), EIO);
    port->Close();
    EXPECT_FALSE(port->Connected());
    port.reset(); // before the handlers' captures go
}

TEST_F(ComPortTest, DestroyingAnOpenPortClosesItAndReleasesItsLinks) {
    LinkRecorder rec;
    TCustomComPort* gone = nullptr;
    rec.link.OnPortDestroyed = [&](TCustomComPort* p) { gone = p; };
    port->RegisterLink(&rec.link);
    port->Open();
    pty.Send("unread");
    WaitForPendingHandOver();
    TCustomComPort* raw = port.get();
    port.reset();
    EXPECT_EQ(gone, raw);
    EXPECT_EQ(rec.log.back(), "Conn:off");
    port.reset(); // before the handlers' captures go
}

} // namespace
} // namespace qvr::test
