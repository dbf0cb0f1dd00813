// The people of the demo: the users of the fax server's company and the contacts they fax, with
// fictional numbers from the ranges kept free for drama and examples, and the sentences their
// letters are made of. Shared by the demo share and the fax server simulator.
#pragma once

#include <string>
#include <vector>

struct CDemoUser {
    const char* id;
    const char* name;
    const char* type;
    const char* account;
    const char* department;
    const char* digits;  // the routing digits of faxes received for the user
};

struct CDemoContact {
    const char* contact;
    const char* company;
    const char* fax;
    const char* alternate;  // "" for none
};

class CDemoContacts {
public:
    static constexpr const char* kCompany = "Orvane Demo Ltd";
    static constexpr const char* kOwnNumber = "+44 20 7946 0000";
    static constexpr const char* kServer = "FAXSRV01";

    static const std::vector<CDemoUser>& Users();
    static const std::vector<CDemoContact>& Contacts();
    // Subjects; "%d" takes a document number.
    static const std::vector<const char*>& Subjects();
    static const std::vector<std::string>& Sentences();
};
