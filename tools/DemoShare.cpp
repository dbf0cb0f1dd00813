/*
 * Makes a whole fax share from one seed. Make checks that the share and the query directory may be
 * replaced, empties the share, and then writes the marker, the folders, the three queue tables
 * with the fax files they name, the report templates, the address books and the query files. The
 * draws come from one generator and the file numbers from one serial, so the order of the steps is
 * part of the result: a draw added or moved changes what follows it. Records are gathered as maps
 * from field name to value, which WriteTable puts into layout order. A step that fails stores its
 * message and returns FALSE, and Make gives back the matching code.
 */
#include "tools/DemoShare.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/DirectorySearch.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/NativePath.h"
#include "reports/ShippedTemplates.h"
#include "storage/ErrorText.h"
#include "storage/Path.h"
#include "tools/CallResult.h"
#include "tools/DbfWriter.h"
#include "tools/DemoContacts.h"
#include "tools/DemoQueries.h"
#include "tools/DemoTime.h"
#include "tools/StatusCodes.h"
#include "tools/TiffPage.h"

// What MakeRequest drew for one fax, kept so that the documents, the key file, the result and the
// sent image agree with the record. user and contact point into the lists of CDemoContacts and are
// not owned. documentPages leaves out the cover page, so code that needs the full count adds 1
// when cover is set.
struct CDemoShare::CRequest {
    const CDemoUser* user;
    const CDemoContact* contact;
    std::string subject;
    std::string sentence;
    SYSTEMTIME submitted;
    BOOL fine;
    BOOL cover;
    int documentPages;
};

namespace {

constexpr const char* kAttach = "Attach";
constexpr const char* kReports = "Reports";
constexpr const char* kImages = "Images";
constexpr const char* kReceived = "Received";
constexpr const char* kCompany = CDemoContacts::kCompany;
constexpr const char* kOwnNumber = CDemoContacts::kOwnNumber;
constexpr const char* kServer = CDemoContacts::kServer;

constexpr int kSendLogRecords = 120;
// The four kinds make 24 + 8 + 5 + 3 = 40 records in the pending table, of which 37 are not marked
// deleted.
constexpr int kPendingRecords = 24;
constexpr int kDeferredRecords = 8;
constexpr int kCancelledRecords = 5;
constexpr int kDeletedRecords = 3;
constexpr int kReceiveRecords = 60;
// Reach of both logs back from the demo clock: the send log draws whole days from it, the receive
// log seconds.
constexpr long kHistoryDays = 150;

// The longest name the share adds to its path in a file field: "/Received/RX000000.TIF".
constexpr size_t kLongestFileName = 22;

// The format may take one int and nothing else. Results longer than 63 characters are cut to the
// buffer.
std::string Format(const char* format, int value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

// A ...DATE field and the ...TIME field that follows it.
void PutDateTime(CQueueValues& values, const char* prefix, const SYSTEMTIME& time)
{
    // For the prefix "SUB" and the demo clock this stores SUB_DATE "20261201" and SUB_TIME
    // "093000"; the leading zeros keep both at a fixed width.
    char date[16];
    char clock[16];
    snprintf(date, sizeof date, "%04u%02u%02u", unsigned(time.wYear), unsigned(time.wMonth),
             unsigned(time.wDay));
    snprintf(clock, sizeof clock, "%02u%02u%02u", unsigned(time.wHour), unsigned(time.wMinute),
             unsigned(time.wSecond));
    values[std::string(prefix) + "_DATE"] = date;
    values[std::string(prefix) + "_TIME"] = clock;
}

// Reads the last error of the calling thread, so it has to run before another platform call
// changes it.
std::string DescribeLastError()
{
    CErrorText text(Platform::GetLastError());
    return text.GetText();
}

// A number of the server's own country.
bool IsDomestic(const char* fax)
{
    // Compares exactly four characters, so the number must have at least that many and be written
    // with a space after the country code.
    return std::char_traits<char>::compare(fax, "+44 ", 4) == 0;
}

}  // namespace

CDemoShare::CDemoShare(const CRecordSetDocument& dictionary, uint64_t seed)
    : m_dictionary(dictionary), m_seed(seed), m_random(seed)
{
}

// A fixed moment, Tuesday 1 December 2026 at 9:30, stands in for the current time, so the dates in
// the share do not depend on the day it is made.
SYSTEMTIME CDemoShare::GetBaseTime()
{
    SYSTEMTIME base{};
    base.wYear = 2026;
    base.wMonth = 12;
    base.wDay = 1;
    base.wHour = 9;
    base.wMinute = 30;
    return CDemoTime::AddSeconds(base, 0);  // fills the day of the week
}

// Stores the reason and returns the code, so Make can return the call itself, while a BOOL helper
// calls it for the message and returns FALSE. Make refuses before it clears anything: at that
// point the share has at most been created as an empty directory.
int CDemoShare::Refuse(const std::string& message)
{
    m_message = message;
    return REFUSED;
}

// The counterpart of Refuse for an operation that went wrong. After ClearShare has begun, the
// share may be left half made when this is reported.
int CDemoShare::Fail(const std::string& message)
{
    m_message = message;
    return FAILED;
}

// The checks come first, and nothing in an existing share is deleted until they have all passed.
int CDemoShare::Make(const std::string& share, const std::string& queries)
{
    // The generator restarts from the kept seed and the serials from zero, so a second call on the
    // same object makes the same share instead of going on with the sequence.
    m_random = CDemoRandom(m_seed);
    m_fileSerial = m_requestSerial = 0;
    m_pendingCount = m_sendLogCount = m_receiveCount = m_fileCount = 0;

    BOOL exists = FALSE;
    if (!CheckShare(share, exists))
        return REFUSED;
    std::string foreign;
    // A plain file at the query path is turned down here, because the ownership check below looks
    // only at what a directory contains. A missing path passes, since the queries are written into
    // a new directory.
    const DWORD queryAttributes = Platform::GetFileAttributes(queries.c_str());
    if (queryAttributes != Platform::INVALID_FILE_ATTRIBUTES &&
        (queryAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Refuse(queries + " is not a directory");
    // Asked before the share is cleared, so that a query directory with foreign entries leaves an
    // existing share as it was.
    if (!CDemoQueries::IsOwnDirectory(queries, foreign))
        return Refuse("the query directory " + queries + " holds " + foreign +
                      ", which the demo did not make; choose another directory with --queries");

    if (!exists && !Platform::CreateDirectory(share.c_str())) {
        // The demo makes the share, never the folders above it.
        if (Platform::GetLastError() == ERROR_PATH_NOT_FOUND) {
            CPath parent(share.c_str());
            parent.RemoveFileName();
            return Fail("cannot make " + share + ": the folder " + parent.GetText() + " that is to hold it does not exist");
        }
        return Fail("cannot make " + share + ": " + DescribeLastError());
    }
    // From here on m_share, the resolved path, is the base both for the files on disk and for the
    // paths stored in SEND_FILE, KEY_FILE and CIU_FILE.
    if (!Platform::GetResolvedPath(share.c_str(), m_share))
        return Fail("cannot find the full path of " + share);
    // The table writer cuts values at the field length, and a cut path would lead to no file. A
    // share path of 40 characters needs fields of at least 40 + 22 = 62.
    if (m_share.size() + kLongestFileName > size_t(CQueueLayout::GetFileFieldLength()))
        return Refuse("the path of " + m_share +
                      " is too long for the file fields of the queue "
                      "tables (" +
                      std::to_string(CQueueLayout::GetFileFieldLength()) +
                      " characters); choose a shorter one");

    // Clearing also removes an old marker, so the new one is written before anything else: if a
    // later step fails, the next run still recognises the half-made share and can replace it.
    if (!ClearShare() || !WriteMarker() || !MakeFolders())
        return FAILED;
    // The logs need the folders made above, and their order decides which random numbers and file
    // serials each of them gets.
    if (!WriteSendLog() || !WritePendingQueue() || !WriteReceiveLog() || !WriteReportTemplates() ||
        !WriteAddressBooks())
        return FAILED;
    std::string error;
    // The queries are given the resolved share path, so the table paths inside them do not depend
    // on how the caller wrote the share.
    if (!CDemoQueries(m_dictionary).Write(queries, m_share, error))
        return Fail(error);
    return MADE;
}

// A share that exists must be a directory that is empty or carries the marker.
BOOL CDemoShare::CheckShare(const std::string& share, BOOL& exists)
{
    const DWORD attributes = Platform::GetFileAttributes(share.c_str());
    // A path whose attributes cannot be read counts as missing; Make then tries to create it and
    // reports what goes wrong there.
    exists = attributes != Platform::INVALID_FILE_ATTRIBUTES;
    if (!exists)
        return TRUE;
    // A link is turned down even when it leads to a directory, because clearing the share through
    // it would empty a place somewhere else.
    if ((attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        Platform::IsSymbolicLink(share.c_str())) {
        Refuse(share + " is not a directory");
        return FALSE;
    }
    const std::string marker = share + "/" + kMarkerName;
    // The marker's name is enough: its text is not read and the other entries are not looked at,
    // so whoever puts a file of that name in a directory gives up everything in it.
    if (Platform::GetFileAttributes(marker.c_str()) != Platform::INVALID_FILE_ATTRIBUTES)
        return TRUE;
    Platform::CDirectorySearch search;
    Platform::CFindData entry;
    for (BOOL found = search.FindFirst((share + "/*.*").c_str(), entry); found;
         found = search.FindNext(entry)) {
        if (entry.name != "." && entry.name != "..") {
            Refuse(share + " is not empty and was not made by orvane-demo (it has no " +
                   kMarkerName + " file); choose another directory");
            return FALSE;
        }
    }
    return TRUE;
}

// Everything in the share goes, so that the same seed gives the same share again, whatever a
// fax server simulator or a user did to it since.
BOOL CDemoShare::ClearShare()
{
    // The names are collected and the search closed before the first removal, so that deleting
    // does not disturb a listing still in progress.
    std::vector<std::string> entries;
    Platform::CDirectorySearch search;
    Platform::CFindData entry;
    for (BOOL found = search.FindFirst((m_share + "/*.*").c_str(), entry); found;
         found = search.FindNext(entry)) {
        if (entry.name != "." && entry.name != "..")
            entries.push_back(m_share + "/" + entry.name);
    }
    search.Close();
    for (const std::string& path : entries) {
        const DWORD attributes = Platform::GetFileAttributes(path.c_str());
        // Folders go with their contents, other entries as single files. The first one that cannot
        // be removed ends the clearing, and the rest stays.
        const BOOL removed = (attributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0
                                 ? CPath(path.c_str()).DeleteTree(FALSE)
                                 : Platform::DeleteFile(path.c_str());
        if (!removed) {
            Fail("cannot remove " + path + ": " + DescribeLastError());
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CDemoShare::WriteMarker()
{
    return WriteTextFile(m_share + "/" + kMarkerName,
                         "This fax share was made by orvane-demo. Running orvane-demo on it "
                         "again replaces everything in it.\n");
}

BOOL CDemoShare::MakeFolders()
{
    // The share has just been cleared, so a folder that already exists is an error here, unlike in
    // CDemoQueries::Write.
    for (const char* folder : {kAttach, kImages, kReceived, kReports}) {
        const std::string path = m_share + "/" + folder;
        if (!Platform::CreateDirectory(path.c_str())) {
            Fail("cannot make " + path + ": " + DescribeLastError());
            return FALSE;
        }
    }
    return TRUE;
}

// One serial runs through all prefixes, so two files do not get the same number, and the numbers
// under one prefix have gaps. Serial 7 gives "RX000007" and serial 123 gives "DOC00123"; a name
// that already has eight characters or more is not padded.
std::string CDemoShare::NextFileName(const char* folder, const char* prefix, const char* extension)
{
    // Eight characters before the extension, as the server names its files.
    std::string name(prefix);
    const std::string number = std::to_string(++m_fileSerial);
    if (name.size() + number.size() < 8)
        name.append(8 - name.size() - number.size(), '0');
    return m_share + "/" + folder + "/" + name + number + extension;
}

// Office hours on a working day, days days before the demo clock.
SYSTEMTIME CDemoShare::WorkingTimeBefore(long days)
{
    // Weekends move back to Friday: two days before the Tuesday of the demo clock is Sunday 29
    // November, which becomes Friday 27 November. This needs the day of the week that AddSeconds
    // fills in.
    SYSTEMTIME day = CDemoTime::AddSeconds(GetBaseTime(), -days * 86400);
    if (day.wDayOfWeek == 0)
        day = CDemoTime::AddSeconds(day, -2 * 86400);
    else if (day.wDayOfWeek == 6)
        day = CDemoTime::AddSeconds(day, -86400);
    // The drawn hour can lie past the clock when days is 0: 14:10 on 1 December is later than
    // 9:30, so the time is drawn anew, 1 to 90 minutes before the clock, between 8:00 and 9:29.
    day.wHour = WORD(m_random.Between(8, 17));
    day.wMinute = WORD(m_random.Between(0, 59));
    day.wSecond = WORD(m_random.Between(0, 59));
    // On the demo clock's own day, office hours end at the clock.
    if (days == 0 && !CDemoTime::Earlier(day, GetBaseTime()))
        day = CDemoTime::AddSeconds(GetBaseTime(), -m_random.Between(60, 5400));
    return day;
}

// Fills request and the fields known when a fax is submitted, and writes the attached files on the
// way. AddResult or WritePendingQueue then adds what became of it, overwriting some of these
// fields. On FALSE the message is set, and files already written stay.
BOOL CDemoShare::MakeRequest(const SYSTEMTIME& submitted, CRequest& request, CQueueValues& values)
{
    request.user = &m_random.Pick(CDemoContacts::Users());
    request.contact = &m_random.Pick(CDemoContacts::Contacts());
    request.subject =
        Format(m_random.Pick(CDemoContacts::Subjects()), int(m_random.Between(1000, 9999)));
    request.sentence = m_random.Pick(CDemoContacts::Sentences());
    request.submitted = submitted;
    request.fine = m_random.Chance(30);
    request.cover = m_random.Chance(80);
    request.documentPages = 0;

    // Counts every request, also those that get the general identifier below, so the numbered ones
    // have gaps. The first request would be PX004101.
    ++m_requestSerial;
    const CDemoUser& user = *request.user;
    const CDemoContact& contact = *request.contact;
    values["IDENT"] =
        m_random.Chance(30) ? std::string("PxQueue") : Format("PX%06d", 4100 + m_requestSerial);
    values["PRI_DEST"] = contact.fax;
    values["ALT_DEST"] = contact.alternate;
    values["SENDER_1"] = user.name;
    values["SENDER_2"] = std::string(user.department) + ", " + kCompany;
    values["SEND_TO_1"] = contact.contact;
    values["SEND_TO_2"] = contact.company;
    values["SUBJECT"] = request.subject;
    values["USER_ID"] = user.id;
    values["USER_TYPE"] = user.type;
    values["ACCOUNT"] = user.account;
    // Drawn once and tested against both limits, which gives 80 percent "R", 15 percent "U" and 5
    // percent "I".
    const long priority = m_random.Between(1, 100);
    values["PRIORITY"] = priority <= 80 ? "R" : priority <= 95 ? "U" : "I";
    values["DEFERRED"] = "F";
    PutDateTime(values, "SUB", submitted);
    values["RESOLUTION"] = request.fine ? "T" : "F";
    // The template is drawn only when there is a cover: about 68 percent of requests get STANDARD,
    // 12 percent URGENT, and 20 percent leave the field empty.
    values["COVER_FILE"] = request.cover ? (m_random.Chance(85) ? "STANDARD" : "URGENT") : "";
    values["SEND_TYPE"] = "FAX";
    values["HEADER"] = std::string(kCompany) + " " + kOwnNumber;
    values["ADDRESSES"] = "1";
    values["NOTIFY"] = m_random.Chance(40) ? "T" : "F";
    values["PROTOCOL"] = "F";

    // One document, or a send list naming two or three.
    const int documents = m_random.Chance(75) ? 1 : int(m_random.Between(2, 3));
    std::vector<std::string> paths;
    for (int i = 0; i < documents; ++i) {
        const int pages = m_random.Chance(80) ? 1 : 2;
        std::string path;
        if (!WriteDocument(request, pages, path))
            return FALSE;
        // Pages of all documents together; WriteImage and the page fields rely on this sum.
        request.documentPages += pages;
        paths.push_back(path);
    }
    if (documents == 1) {
        values["SEND_FILE"] = paths[0];
    } else {
        // With several documents SEND_FILE names a list instead, a text file with one full
        // document path per line.
        const std::string list = NextFileName(kAttach, "LST", ".fls");
        std::string lines;
        for (const std::string& path : paths)
            lines += path + "\r\n";
        if (!WriteTextFile(list, lines))
            return FALSE;
        values["SEND_FILE"] = list;
    }
    // Two documents of 1 and 2 pages with a cover give 4.
    values["N_PAGES"] = std::to_string(request.documentPages + (request.cover ? 1 : 0));
    if (m_random.Chance(50)) {
        std::string key;
        if (!WriteKeyFile(request, key))
            return FALSE;
        values["KEY_FILE"] = key;
    }
    return TRUE;
}

// Completes a request as the send log holds it: times, outcome, tries, call figures and the image
// of the sent fax. values must come from MakeRequest, as NOTIFY is read back from it.
BOOL CDemoShare::AddResult(const CRequest& request, CQueueValues& values)
{
    const SYSTEMTIME accepted = CDemoTime::AddSeconds(request.submitted, m_random.Between(2, 40));
    SYSTEMTIME firstTry = CDemoTime::AddSeconds(accepted, m_random.Between(5, 90));
    if (m_random.Chance(5)) {
        // Deferred by the sender to the next morning.
        SYSTEMTIME deferred = CDemoTime::AddSeconds(request.submitted, 86400);
        // Adding a day and then setting the clock gives 7:00 on the next calendar day, whatever
        // the hour of submission: a fax of Friday 16:20 goes out on Saturday morning. The first
        // try moves there, while the acceptance stays within seconds of the submission.
        deferred.wHour = 7;
        deferred.wMinute = 0;
        deferred.wSecond = 0;
        values["DEFERRED"] = "T";
        PutDateTime(values, "DEF", deferred);
        firstTry = CDemoTime::AddSeconds(deferred, m_random.Between(5, 300));
    }
    PutDateTime(values, "ACC", accepted);
    PutDateTime(values, "TRY_1", firstTry);

    const BOOL sent = m_random.Chance(80);
    const int status = sent ? 0 : m_random.Pick(CStatusCodes::SendFailures());
    // One try holds for failures that are not worth repeating. A fax that got through needed one
    // in four of five cases and more otherwise, a retryable failure used up the whole allowance,
    // and one cancelled by the operator was not dialled.
    int tries = 1;
    if (sent)
        tries = m_random.Chance(80) ? 1 : int(m_random.Between(2, CStatusCodes::kMaxTries));
    else if (CStatusCodes::IsRetryable(status))
        tries = CStatusCodes::kMaxTries;
    else if (status == CStatusCodes::kCancelledByOperator)
        tries = 0;
    const int pages = request.documentPages + (request.cover ? 1 : 0);
    // The last argument is true for a number outside the server's own country.
    const CCallResult call =
        CCallResult::Draw(m_random, status, pages, tries, !IsDomestic(request.contact->fax));
    // Dialled again ten minutes after each failed try.
    const SYSTEMTIME completed =
        CDemoTime::AddSeconds(firstTry, (tries > 1 ? (tries - 1) * 600 : 0) + call.duration);

    // With three tries, a first one at 10:00:00 and a call of 50 seconds, the fax is completed at
    // 10:20:50: two waits of 600 seconds and the duration. For no try or one, the duration alone
    // is added.
    PutDateTime(values, "COMP", completed);
    values["STATUS"] = std::to_string(status);
    values["N_TRIES"] = std::to_string(tries);
    values["N_PAGES"] = std::to_string(pages);
    values["PAGES_SENT"] = std::to_string(call.pagesSent);
    values["DURATION"] = std::to_string(call.duration);
    values["TX_LINE"] = std::to_string(m_random.Between(1, 4));
    values["TX_SERVER"] = kServer;
    values["NOTIFIED"] = values["NOTIFY"];
    // A busy or silent first number makes the server try the alternate one.
    const BOOL alternate = !sent && request.contact->alternate[0] && m_random.Chance(50);
    // The alternate number is considered only for a failed fax whose contact has one, and is then
    // used in half the cases. It must be set before SEND_CSID below, which copies it.
    values["ACT_DEST"] = alternate ? request.contact->alternate : request.contact->fax;
    // Without a connection there are no line figures, no cost and no answering identification, so
    // these fields are left out of the map.
    if (call.connected) {
        values["SPEED"] = std::to_string(call.speed);
        values["SIG_QUAL"] = std::to_string(call.quality);
        values["SIG_STRGTH"] = std::to_string(call.strength);
        values["SIG_NOISE"] = std::to_string(call.noise);
        values["CALL_COST"] = std::to_string(call.cost);
        values["SEND_CSID"] = values["ACT_DEST"];
    }
    // A document that could not be converted has no sent form, so neither an image nor a CIU_FILE
    // value is made for it.
    if (!CStatusCodes::IsConversionFailure(status)) {
        std::string image;
        if (!WriteImage(request, status, completed, image))
            return FALSE;
        values["CIU_FILE"] = image;
    }
    return TRUE;
}

// Writes one attachment with a letter as its first page; further pages repeat the same price list
// under their own page number. The path is returned for the record or the send list.
BOOL CDemoShare::WriteDocument(const CRequest& request, int pages, std::string& path)
{
    path = NextFileName(kAttach, "DOC", ".TIF");
    const CDemoContact& contact = *request.contact;
    const std::string header = std::string(kCompany) + " - 12 Harbour Road - London E14 9XY";
    std::vector<CTiffPage> document;
    // The letter's date is the first ten characters of the header time, so that text has to begin
    // with a date of this width.
    document.push_back(CTiffPage::MakeLetter(
        request.fine, header, request.subject,
        {std::string("To: ") + contact.contact + ", " + contact.company,
         std::string("Fax: ") + contact.fax, "Date: " + CDemoTime::HeaderTime(request.submitted).substr(0, 10),
         "", std::string("Dear ") + contact.contact + ",", "",
         "please find enclosed our " + request.subject + ".", request.sentence, "", "Kind regards,",
         "", request.user->name, std::string(request.user->department) + ", " + kCompany}));
    for (int page = 2; page <= pages; ++page) {
        document.push_back(CTiffPage::MakeLetter(
            request.fine, header, request.subject + " (continued)",
            {"Item   Description                    Quantity   Price",
             "1      Flange adapter DN50                  12    48.00",
             "2      Gasket set, EPDM                     40    12.50",
             "3      Pressure gauge 0-16 bar               4   129.00", "",
             "Page " + std::to_string(page) + " of " + std::to_string(pages)}));
    }
    return WriteTiff(path, document);
}

// The fax as the server sent it: its header line on top of the cover page and every document
// page.
BOOL CDemoShare::WriteImage(const CRequest& request, int status, const SYSTEMTIME& sent,
                            std::string& path)
{
    path = NextFileName(kImages, "CIU", ".TIF");
    const CDemoContact& contact = *request.contact;
    // The cover counts as page 1 of the total: two document pages with a cover are headed P.1/3,
    // P.2/3 and P.3/3.
    const int pages = request.documentPages + (request.cover ? 1 : 0);
    std::vector<CTiffPage> image;
    for (int page = 1; page <= pages; ++page) {
        const std::string header = CDemoTime::HeaderTime(sent) + "  FROM: " + kCompany + " " + kOwnNumber +
                                   "  TO: " + contact.fax + "  P." + std::to_string(page) + "/" +
                                   std::to_string(pages);
        // Without a cover, page 1 takes the other branch and is a letter like the rest. A status
        // other than 0 is printed on the cover alone, so an image without one does not show it.
        if (page == 1 && request.cover) {
            image.push_back(CTiffPage::MakeLetter(
                request.fine, header, "FAX",
                {std::string("To:      ") + contact.contact,
                 std::string("         ") + contact.company, std::string("Fax:     ") + contact.fax,
                 std::string("From:    ") + request.user->name,
                 std::string("         ") + request.user->department + ", " + kCompany,
                 "Subject: " + request.subject, "Pages:   " + std::to_string(pages), "",
                 request.sentence,
                 status == 0
                     ? ""
                     : "(Status " + std::to_string(status) + " - transmission incomplete)"}));
        } else {
            image.push_back(
                CTiffPage::MakeLetter(request.fine, header, request.subject,
                                      {std::string("Dear ") + contact.contact + ",", "",
                                       "please find enclosed our " + request.subject + ".", "",
                                       "Kind regards,", request.user->name}));
        }
    }
    return WriteTiff(path, image);
}

// Makes no draws of its own beyond the file serial: the text repeats the names and the sentence of
// the request, so it matches the attached letter.
BOOL CDemoShare::WriteKeyFile(const CRequest& request, std::string& path)
{
    path = NextFileName(kAttach, "KEY", ".txt");
    return WriteTextFile(path, std::string("Dear ") + request.contact->contact + ",\r\n\r\n" +
                                   request.sentence + "\r\n\r\nRegards,\r\n" + request.user->name);
}

BOOL CDemoShare::WriteReceivedFax(const SYSTEMTIME& received, const CDemoContact& sender,
                                  const CDemoUser& user, int pages, std::string& relative)
{
    const std::string path = NextFileName(kReceived, "RX", ".TIF");
    // The receive log stores this path relative to the share, such as "Received/RX000123.TIF",
    // while the send tables hold full paths.
    relative = std::string(kReceived) + path.substr(path.rfind('/'));
    const BOOL fine = m_random.Chance(40);
    std::vector<CTiffPage> fax;
    for (int page = 1; page <= pages; ++page) {
        const std::string header = CDemoTime::HeaderTime(received) + "  FROM: " + sender.company + " " +
                                   sender.fax + "  P." + std::to_string(page) + "/" +
                                   std::to_string(pages);
        // Only the first page draws a sentence; later ones say "(continued)", so a longer fax does
        // not use up more random numbers.
        fax.push_back(CTiffPage::MakeLetter(
            fine, header, page == 1 ? std::string("FAX MESSAGE") : std::string(sender.company),
            {std::string("To:   ") + kCompany,
             std::string("Attn: ") + user.name + ", " + user.department,
             std::string("From: ") + sender.contact + ", " + sender.company,
             std::string("Fax:  ") + sender.fax, "",
             page == 1 ? m_random.Pick(CDemoContacts::Sentences()) : std::string("(continued)"), "",
             "Page " + std::to_string(page) + " of " + std::to_string(pages)}));
    }
    return WriteTiff(path, fax);
}

// Gives the image files one place for the error message and the file count, which rises only after
// a complete write.
BOOL CDemoShare::WriteTiff(const std::string& path, const std::vector<CTiffPage>& pages)
{
    if (!CTiffPage::WriteDocument(path.c_str(), pages)) {
        Fail("cannot write " + path + ": " + DescribeLastError());
        return FALSE;
    }
    ++m_fileCount;
    return TRUE;
}

BOOL CDemoShare::WriteReportTemplates()
{
    size_t count = 0;
    const CShippedTemplate* templates = CShippedTemplates::GetAll(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string path = m_share + "/" + kReports + "/" + templates[i].name;
        // The text is taken by its stored length, not up to a zero byte.
        if (!WriteTextFile(path, std::string(templates[i].text, templates[i].length)))
            return FALSE;
    }
    return TRUE;
}

// The demo's contacts as the address books a user would export from a mail program, for
// orvane-query --contacts: a CSV file and the same as vCards.
BOOL CDemoShare::WriteAddressBooks()
{
    // Names and companies are quoted because they may contain commas, but nothing is escaped, so
    // the contact list must stay free of double quotes.
    std::string csv = "Name,Company,Business Fax,Other Fax\r\n";
    std::string cards;
    for (const CDemoContact& contact : CDemoContacts::Contacts()) {
        csv += std::string("\"") + contact.contact + "\",\"" + contact.company + "\"," + contact.fax + "," +
               contact.alternate + "\r\n";
        cards += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + contact.contact + "\r\nORG:" + contact.company +
                 "\r\nTEL;TYPE=WORK,FAX:" + contact.fax + "\r\n";
        // A contact without an alternate number gets no second TEL line, while the CSV row keeps
        // its last column, empty, so that the columns still match the heading.
        if (*contact.alternate)
            cards += std::string("TEL;TYPE=FAX:") + contact.alternate + "\r\n";
        cards += "END:VCARD\r\n";
    }
    // The vCards are not attempted when the CSV file failed, so the message stays that of the
    // first error.
    return WriteTextFile(m_share + "/Contacts.csv", csv) && WriteTextFile(m_share + "/Contacts.vcf", cards);
}

// Writes the bytes as given, so callers supply their own line ends. An existing file is replaced,
// and a write that stores fewer bytes than asked counts as a failure.
BOOL CDemoShare::WriteTextFile(const std::string& path, const std::string& text)
{
    Platform::CFileHandle file;
    DWORD written = 0;
    if (!file.Open(path.c_str(), Platform::ACCESS_WRITE, 0, Platform::Disposition::CreateAlways) ||
        !file.Write(text.data(), DWORD(text.size()), &written) || written != text.size()) {
        Fail("cannot write " + path + ": " + DescribeLastError());
        return FALSE;
    }
    ++m_fileCount;
    return TRUE;
}

// deleted may be shorter than records, and a record beyond its end is written as a live one; the
// two logs pass an empty list for that reason.
BOOL CDemoShare::WriteTable(const char* name, const CQueueLayout& layout,
                            const std::vector<CQueueValues>& records,
                            const std::vector<bool>& deleted)
{
    const std::string path = m_share + "/" + name;
    const SYSTEMTIME base = GetBaseTime();
    CDbfWriter writer;
    layout.AddFields(writer);
    // The writer would otherwise stamp today's date and the same seed would give different bytes
    // from day to day. The demo clock gives 126, 12 and 1.
    writer.SetUpdateDate(BYTE(base.wYear - 1900), BYTE(base.wMonth), BYTE(base.wDay));
    BOOL written = writer.Create(path.c_str());
    for (size_t i = 0; written && i < records.size(); ++i)
        written =
            writer.AddRecord(layout.OrderValues(records[i]), i < deleted.size() && deleted[i]);
    // Close writes the pending records and the final header, so the table counts as written only
    // after it has succeeded. It is skipped when an earlier write has failed.
    if (!written || !writer.Close()) {
        Fail("cannot write " + path + ": " + DescribeLastError());
        return FALSE;
    }
    ++m_fileCount;
    return TRUE;
}

BOOL CDemoShare::WriteSendLog()
{
    std::vector<SYSTEMTIME> times;
    for (int i = 0; i < kSendLogRecords; ++i)
        times.push_back(WorkingTimeBefore(m_random.Between(1, kHistoryDays)));
    // The times are drawn and sorted before the requests are made, so request and file serials
    // rise with the time of submission, as in a log that grew day by day.
    std::sort(times.begin(), times.end(), CDemoTime::Earlier);
    std::vector<CQueueValues> records;
    for (const SYSTEMTIME& submitted : times) {
        CRequest request;
        CQueueValues values;
        // The result builds on the fields and page count of the request, so the two calls must
        // stay in this order.
        if (!MakeRequest(submitted, request, values) || !AddResult(request, values))
            return FALSE;
        records.push_back(values);
    }
    m_sendLogCount = int(records.size());
    return WriteTable(CDemoQueries::kSendLog, CQueueLayout(CQueueLayout::Kind::Send), records, {});
}

// Requests of the last two days that the server has not finished: waiting (some accepted and
// tried once already), deferred to later dates, cancelled (PRIORITY "0"); among them a few
// deleted records, as a queue that is worked every day has.
BOOL CDemoShare::WritePendingQueue()
{
    // A Deleted request is filled like one that waits untouched; the difference is the flag on its
    // record.
    enum class Kind { Waiting, Deferred, Cancelled, Deleted };
    std::vector<Kind> kinds;
    kinds.insert(kinds.end(), kPendingRecords, Kind::Waiting);
    kinds.insert(kinds.end(), kDeferredRecords, Kind::Deferred);
    kinds.insert(kinds.end(), kCancelledRecords, Kind::Cancelled);
    kinds.insert(kinds.end(), kDeletedRecords, Kind::Deleted);
    // Shuffles with the demo's own generator, because the order std::shuffle gives may differ
    // between standard libraries. i runs from 40 down to 2, and the entry at i - 1 changes places
    // with one from 0 to i - 1.
    for (size_t i = kinds.size(); i > 1; --i)
        std::swap(kinds[i - 1], kinds[size_t(m_random.Between(0, long(i) - 1))]);

    std::vector<SYSTEMTIME> times;
    for (size_t i = 0; i < kinds.size(); ++i)
        times.push_back(WorkingTimeBefore(m_random.Between(0, 2)));
    // The kinds were shuffled separately, so pairing them with sorted times by index spreads
    // deferred, cancelled and deleted requests over the whole period.
    std::sort(times.begin(), times.end(), CDemoTime::Earlier);

    std::vector<CQueueValues> records;
    std::vector<bool> deleted;
    for (size_t i = 0; i < kinds.size(); ++i) {
        CRequest request;
        CQueueValues values;
        if (!MakeRequest(times[i], request, values))
            return FALSE;
        // Half of the waiting requests have been accepted, and 40 percent of those, a fifth of all
        // waiting ones, have also been tried once. The others keep just their submission time.
        if (kinds[i] == Kind::Waiting && m_random.Chance(50)) {
            const SYSTEMTIME accepted = CDemoTime::AddSeconds(times[i], m_random.Between(2, 40));
            PutDateTime(values, "ACC", accepted);
            if (m_random.Chance(40)) {
                PutDateTime(values, "TRY_1",
                            CDemoTime::AddSeconds(accepted, m_random.Between(5, 90)));
                values["N_TRIES"] = "1";
            }
        } else if (kinds[i] == Kind::Deferred) {
            // At least one day ahead, so that even the earliest choice, 7:00 on 2 December, lies
            // after the demo clock.
            SYSTEMTIME until =
                CDemoTime::AddSeconds(GetBaseTime(), m_random.Between(1, 365) * 86400);
            until.wHour = WORD(m_random.Pick(std::vector<long>{7, 8, 18, 20}));
            until.wMinute = 0;
            until.wSecond = 0;
            values["DEFERRED"] = "T";
            PutDateTime(values, "DEF", until);
        } else if (kinds[i] == Kind::Cancelled) {
            values["PRIORITY"] = "0";
        }
        records.push_back(values);
        deleted.push_back(kinds[i] == Kind::Deleted);
    }
    // The table holds 40 records, but the count reported is 37, without those marked deleted.
    m_pendingCount = int(records.size()) - kDeletedRecords;
    return WriteTable(CDemoQueries::kPendingTable, CQueueLayout(CQueueLayout::Kind::Send), records,
                      deleted);
}

BOOL CDemoShare::WriteReceiveLog()
{
    std::vector<SYSTEMTIME> times;
    for (int i = 0; i < kReceiveRecords; ++i) {
        // Faxes arrive at any hour, weekends included.
        times.push_back(
            CDemoTime::AddSeconds(GetBaseTime(), -m_random.Between(3600, kHistoryDays * 86400)));
    }
    std::sort(times.begin(), times.end(), CDemoTime::Earlier);
    std::vector<CQueueValues> records;
    for (const SYSTEMTIME& received : times) {
        const CDemoContact& sender = m_random.Pick(CDemoContacts::Contacts());
        const CDemoUser& user = m_random.Pick(CDemoContacts::Users());
        const BOOL problem = m_random.Chance(8);
        // The list of problems is drawn from only for the 8 percent of faxes that have one; the
        // others get status 0.
        const int status = problem ? m_random.Pick(CStatusCodes::ReceiveProblems()) : 0;
        const int pages = m_random.Chance(70) ? 1 : int(m_random.Between(2, 3));
        const CCallResult call = CCallResult::DrawReceived(m_random, status, pages);
        // True for a fax of the last 21 days before the demo clock: one of 15 November plus 21
        // days is 6 December, later than the clock, while one of 5 November gives 26 November.
        const BOOL recent =
            CDemoTime::Earlier(GetBaseTime(), CDemoTime::AddSeconds(received, 21 * 86400));

        CQueueValues values;
        std::string file;
        if (!WriteReceivedFax(received, sender, user, pages, file))
            return FALSE;
        PutDateTime(values, "RECV", received);
        values["RECV_CSID"] = sender.fax;
        values["RECV_FILE"] = file;
        values["PAGES"] = std::to_string(pages);
        values["DURATION"] = std::to_string(call.duration);
        values["SPEED"] = std::to_string(call.speed);
        values["STATUS"] = std::to_string(status);
        // Recent faxes are viewed in 40 percent of cases and older ones in 92, so the unread ones
        // gather near the demo clock.
        values["VIEWED"] = m_random.Chance(recent ? 40 : 92) ? "T" : "F";
        values["R_DIGITS"] = user.digits;
        // The number's last digits replace the first routing digit: "012" gives "442079460012".
        // The digits must therefore hold at least one character.
        values["MSN"] = std::string("4420794600") + (user.digits + 1);
        values["RX_LINE"] = std::to_string(m_random.Between(1, 4));
        values["RX_SERVER"] = kServer;
        values["PROTOCOL"] = "F";
        values["SIG_QUAL"] = std::to_string(call.quality);
        values["SIG_STRGTH"] = std::to_string(call.strength);
        values["SIG_NOISE"] = std::to_string(call.noise);
        values["USER_ID"] = user.id;
        values["USER_TYPE"] = user.type;
        records.push_back(values);
    }
    m_receiveCount = int(records.size());
    return WriteTable(CDemoQueries::kReceiveLog, CQueueLayout(CQueueLayout::Kind::Receive), records,
                      {});
}
