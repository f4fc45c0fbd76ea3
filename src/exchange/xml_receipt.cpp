/*
 * Collects a receipt from the tags of an XML text in a single pass. It understands two forms,
 * AppRec and ApplikasjonsSvarBlokk with its SystemSvar replies, and both fill the same m_receipt.
 * Nothing is judged along the way: result decides at the end whether enough was found.
 */
#include "exchange/receipt.h"
#include "exchange/tag_scanner.h"
#include "platform/code_page.h"
#include "platform/text.h"

namespace tambu {
namespace {

class XmlReceiptReader {
public:
    explicit XmlReceiptReader(const QString& text)
        : m_scanner(text)
    {
    }

    std::optional<Receipt> read()
    {
        bool isAppRec = false;
        while (const std::optional<Tag> tag = m_scanner.finntag()) {
            if (tag->name == "AppRec")
                isAppRec = true;
            else if (tag->name == "ApplikasjonsSvarBlokk")
                takeIdentifier(tag->xmllesat("messageId"));
            else if (tag->name == "SystemSvar")
                takeReply(*tag);
            else if (isAppRec)
                takeAppRecElement(*tag);
        }
        return result();
    }

private:
    std::optional<Receipt> result()
    {
        const bool hasKeys =
            !m_receipt.orgnummer.isEmpty() && !m_receipt.avdelingsnr.isEmpty() && !m_receipt.oppgjoernr.isEmpty();
        // A text that ended inside a tag is refused even with keys, stage and status in place,
        // since a rejection may have been lost with the rest.
        if (!hasKeys || m_receipt.stage == 0 || !m_hasStatus || m_scanner.wasCutOff())
            return std::nullopt;
        m_receipt.rejected = m_receipt.rejected || m_rejectedForGood;
        if (!m_receipt.rejected)
            m_receipt.text.clear();
        return m_receipt;
    }

    /// Organisation, department and settlement number, each counting only when a "/" closes it.
    void takeIdentifier(const QString& identifier)
    {
        const QStringList parts = identifier.split(u'/');
        const std::array keys = {&m_receipt.orgnummer, &m_receipt.avdelingsnr, &m_receipt.oppgjoernr};
        // "123456789/1/42/" fills three keys, but without the last "/" the 42 is not taken. An
        // identifier with no "/" changes nothing, so other Id elements do not wipe out keys
        // already found.
        for (int i = 0; i < std::ssize(keys) && i + 1 < parts.size(); ++i)
            *keys[i] = trimBlanks(parts[i]);
    }

    void takeReply(const Tag& tag)
    {
        const std::int64_t number = leadingNumber(tag.xmllesat("meldingsNr"));
        // Number 20 gives receptionStage and 21 localOfficeStage; with several replies the last
        // one decides.
        m_receipt.stage = number <= 20 ? receptionStage : localOfficeStage;
        m_hasStatus = true;
        // Once set it stays, so a later reply of another type cannot undo the rejection.
        m_rejectedForGood = m_rejectedForGood || leadingNumber(tag.xmllesat("meldingsType")) == 1;
        // These only repeat the settlement's figures and name the office.
        const bool isInformation = number >= 90 && number <= 94;
        if (!isInformation)
            addText(tag.xmllesat("meldingsTekst"));
    }

    void takeAppRecElement(const Tag& tag)
    {
        if (tag.name == "Id") {
            takeIdentifier(m_scanner.LesVerdi2(tag));
        } else if (tag.name == "Dept") {
            takeDepartment();
        } else if (tag.name == "Status") {
            // A V of 1 accepts and other values reject, but 0 leaves status and verdict as they
            // were.
            if (const std::int64_t value = leadingNumber(tag.xmllesat("V")); value != 0) {
                m_hasStatus = true;
                m_receipt.rejected = value != 1;
            }
            addText(tag.xmllesat("DN"));
        } else if (tag.name == "Error") {
            addText(tag.xmllesat("DN"));
        }
    }

    /// Who answers tells the stage: the local offices' numbers begin with 23.
    void takeDepartment()
    {
        std::optional<Tag> tag = m_scanner.finntag();
        // The first Id or Name decides. Stopping at "/Dept" keeps an Id that follows the
        // department from being consumed here, as it may carry the keys.
        while (tag && tag->name != "/Dept" && tag->name != "Id" && tag->name != "Name")
            tag = m_scanner.finntag();
        if (!tag)
            return;
        if (tag->name == "Id" && m_scanner.LesVerdi2(*tag).startsWith("23"))
            m_receipt.stage = localOfficeStage;
        else if (tag->name == "Name" && uppern(m_scanner.LesVerdi2(*tag)) == "ELEKTRONISK MOTTAK")
            m_receipt.stage = receptionStage;
    }

    // Each text gets its line break in front, so an empty one still adds a line.
    void addText(const QString& text) { m_receipt.text += u'\n' + text; }

    TagScanner m_scanner;
    Receipt m_receipt;
    bool m_hasStatus = false;
    // Kept apart from the receipt's rejected, which each Status with a value overwrites; result
    // joins the two.
    bool m_rejectedForGood = false;
};

} // namespace

std::optional<Receipt> parseXmlReceipt(QByteArrayView bytes)
{
    return XmlReceiptReader(fromUtf8OrCodePage(bytes)).read();
}

} // namespace tambu
