// The browser window's server: 127.0.0.1 only, one short thread per connection, the LAN server's HTTP layer
// (request reading with its limits, the response as a value) and its socket calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "service.h"

namespace vantro::navigateur {

class ServeurLocal {
  public:
    explicit ServeurLocal(std::shared_ptr<Service> service) : service_(std::move(service)) {}
    ~ServeurLocal() { arreter(); }
    ServeurLocal(const ServeurLocal&) = delete;
    ServeurLocal& operator=(const ServeurLocal&) = delete;

    // Listens on 127.0.0.1:`port_prefere`, else on a port the system chooses; sets the service's port.
    // Answers an error text, empty on success.
    std::string demarrer(std::uint16_t port_prefere);
    void arreter();

  private:
    std::shared_ptr<Service> service_;
    std::shared_ptr<std::atomic<bool>> actif_ = std::make_shared<std::atomic<bool>>(false);
    std::thread accepteur_;
};

}  // namespace vantro::navigateur
