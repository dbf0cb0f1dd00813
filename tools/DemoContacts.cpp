/*
 * Holds the fixed word lists behind the demo data: users, contacts, subject formats and letter
 * sentences. Callers draw entries by position with a seeded generator, so adding, removing or
 * reordering entries changes what a given seed produces. Each list is a function-local static,
 * built at the first call and alive until the program ends, which lets callers keep pointers to
 * its entries.
 */
#include "tools/DemoContacts.h"

// The digits are written to R_DIGITS as they are, and the receive log appends them without their
// first character to a fixed prefix for MSN: 201 adds 01. They must therefore not be empty.
const std::vector<CDemoUser>& CDemoContacts::Users()
{
    static const std::vector<CDemoUser> users = {
        {"JSMITH", "Jane Smith", "USER", "SALES", "Sales", "201"},
        {"PMUELLER", "Peter Mueller", "USER", "SALES", "Sales", "202"},
        {"AKOWALSKA", "Anna Kowalska", "USER", "ACCOUNTS", "Accounts", "211"},
        {"RDUBOIS", "Rene Dubois", "USER", "SUPPORT", "Customer Support", "221"},
        {"TNAKAMURA", "Taro Nakamura", "USER", "PURCHASING", "Purchasing", "231"},
        {"LROSSI", "Lucia Rossi", "USER", "LEGAL", "Legal", "241"},
        {"MAILGATE", "Mail Gateway", "MAPI", "SUPPORT", "Customer Support", "220"},
        {"ADMIN", "Fax Administrator", "ADMIN", "IT", "IT Services", "200"},
    };
    return users;
}

// A number that starts with +44 and a blank counts as domestic when a call is drawn; others count
// as foreign. An empty alternate means that a failed fax has no second number to go to.
const std::vector<CDemoContact>& CDemoContacts::Contacts()
{
    static const std::vector<CDemoContact> contacts = {
        {"Mr. R. Brown", "Northwind Traders", "+44 20 7946 0181", "+44 20 7946 0182"},
        {"Ms. K. Lee", "Harbour Freight Ltd", "+44 161 496 0433", ""},
        {"Accounts Payable", "Blue Ridge Supplies", "+1 212 555 0147", "+1 212 555 0148"},
        {"Dr. M. Weber", "Weber & Partner", "+44 113 496 0250", ""},
        {"Purchasing Dept.", "Contoso Pharma", "+1 312 555 0163", ""},
        {"Mrs. A. Okafor", "Lagoon Logistics", "+44 113 496 0721", ""},
        {"Front Desk", "Grand Hotel Marina", "+61 2 5550 1234", "+61 2 5550 1235"},
        {"Mr. J. Tanaka", "Sakura Components", "+61 3 7010 4412", ""},
        {"Claims Office", "Meridian Insurance", "+44 117 496 0055", ""},
        {"Ms. S. Novak", "Danube Trading", "+44 20 7946 0902", ""},
        {"Customs Broker", "Portside Clearance", "+1 415 555 0119", ""},
        {"Mr. P. Alvarez", "Alvarez Construcciones", "+1 305 555 0176", ""},
        {"Order Desk", "Fabrikam Tools", "+1 206 555 0133", "+1 206 555 0134"},
        {"Mr. D. Murphy", "Murphy Solicitors", "+44 28 9649 6012", ""},
        {"Service Centre", "Adventure Works", "+61 7 5550 3390", ""},
        {"Ms. L. Chen", "Tailspin Toys", "+1 646 555 0192", ""},
    };
    return contacts;
}

// Used as a printf format with one int, so an entry may hold one %d at most and a plain percent
// sign must be doubled; an entry without %d ignores the number. Results are cut at 63 characters.
const std::vector<const char*>& CDemoContacts::Subjects()
{
    static const std::vector<const char*> subjects = {
        "Invoice %d",           "Order confirmation %d", "Delivery note %d",
        "Quotation %d",         "Purchase order %d",     "Credit note %d",
        "Service report %d",    "Warranty claim %d",     "Booking confirmation %d",
        "Statement of account", "Price list 2027",       "Contract amendment",
        "Meeting minutes",      "Shipping schedule",     "Proof of delivery",
        "Customs declaration",
    };
    return subjects;
}

const std::vector<std::string>& CDemoContacts::Sentences()
{
    static const std::vector<std::string> sentences = {
        "We would be grateful for a short confirmation by return fax.",
        "Payment is due within 30 days of the invoice date.",
        "Please do not hesitate to call us if you have any questions.",
        "The goods will be dispatched as soon as we receive your approval.",
        "This document replaces all earlier versions.",
        "Please sign the attached copy and return it to us.",
        "Our reference should be quoted on all correspondence.",
        "Delivery is planned for the beginning of next week.",
    };
    return sentences;
}
