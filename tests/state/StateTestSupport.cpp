/*
 * Shared helpers for the state tests: running the message loop, rendering the whole state as text,
 * and building or reading state blobs. pumpMessagesUntil checks its condition between 5 ms runs of
 * the loop, and dispatchFor steps the loop message by message where modal loops are not compiled
 * in. makeBlob and blobText mirror each other around one layout: a 4-byte magic, a 4-byte length,
 * the text and a trailing zero byte.
 */
#include "StateTestSupport.h"

#if ! JUCE_MODAL_LOOPS_PERMITTED && (JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS)
namespace juce::detail
{
// The framework's own step of its message loop (declared in its message manager source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#endif

namespace kelm::test
{
namespace
{
void dispatchFor (int ms)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
#else
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (ms);
    // When no message is pending, the thread sleeps 1 ms instead of spinning until the deadline.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
#endif
}
} // namespace

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    // The condition is checked before any pumping, so one that already holds returns true at once,
    // and one that becomes true in the last run still counts.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        dispatchFor (5);
    }
    return true;
}

void pumpMessages (int ms)
{
    dispatchFor (ms);
}

std::string wholeState (KelmAudioProcessor& processor)
{
    const auto format = juce::XmlElement::TextFormat().singleLine();
    // Single-line XML with a newline between the tree and the bank, so two states compare as two
    // plain strings.
    return (processor.parameterState().copyState().toXmlString (format) + "\n"
            + processor.bankSnapshot().toXmlString (format))
        .toStdString();
}

juce::MemoryBlock makeBlob (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // Writes the declared length, taken from the text that follows.
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string blobText (const juce::MemoryBlock& blob)
{
    // Skips the 8 header bytes and drops the trailing zero: a 13-byte blob made from "<a/>" gives
    // back 13 - 9 = 4 bytes starting at offset 8.
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}
} // namespace kelm::test
