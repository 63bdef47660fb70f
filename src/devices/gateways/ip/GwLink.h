// The gateway window's road to the gateway: the transport (Modbus TCP, or a virtual unit that
// answers without network), the one sequence that runs on it, and the register transfers the
// sequences are made of. Each transfer is tried up to three times; a refusal (exception or no
// answer) costs one try, a connection failure ends the step at once. Transfers read into and
// write from the window model's register image and log into its communication log.
#pragma once

#include "devices/gateways/ip/GwCo.h"
#include "devices/gateways/ip/GwTransport.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TPCBSetupModel;

// Four and eight hexadecimal digits, and words as the communication log lists them.
QString GwHex4(uint32_t v);
QString GwHex8(uint32_t v);
QString GwWordsText(const std::vector<uint16_t> &w);

class TGwLink {
public:
    explicit TGwLink(TPCBSetupModel &model);
    ~TGwLink();
    TGwLink(const TGwLink &) = delete;
    TGwLink &operator=(const TGwLink &) = delete;

    struct TTry {
        bool ok = false;
        TGwReply reply;
    };

    // ---- the road
    // The host and port from the text (the model's address when empty): a ":" separates the
    // port only from the eighth character on.
    void SetModbusHost(const QString &text);
    QString Host() const { return host_; }
    int Port() const { return port_; }
    // The transport aimed at the model's address and unit ID.
    void AimTransport();
    // A virtual unit (variant << 16 | version) answers in place of the gateway; 0 the gateway.
    void SetVirtualUnit(uint32_t value);
    // Replaces the road to the gateway (tests may point it elsewhere); the link owns it.
    void SetTransport(std::unique_ptr<TGwTransport> t);
    TGwTransport &Transport() { return *transport_; }

    // ---- running
    bool Busy() const { return runner_ && runner_->Busy(); }
    // Starts the sequence unless another runs; its result goes to the model.
    bool Run(TGwCo<int> co);

    // ---- transfers
    TGwCo<TGwReply> Transfer(TGwRequest req);
    TGwCo<TTry> Tries(TGwRequest req, int32_t &n, QString failLog = QString());
    TGwCo<int> Pause(int32_t ms);
    TGwCo<bool> WriteWord(int32_t reg, uint16_t value, int32_t &n, const QString &suffix);
    void LogWrite(int32_t reg, const std::vector<uint16_t> &words, const QString &suffix, const TTry &t);
    TGwCo<int> ReadReg(int32_t reg, bool pair, QString logText);
    TGwCo<int> ReadRegBlock(int32_t reg, bool pairs, int32_t count, QString logText);
    // 1 read, 0 failed three times, -1 connection failure (passed to the caller).
    TGwCo<int> ReadRegsToImage(int32_t reg, int32_t count);
    TGwCo<int> WriteRegsFromImage(int32_t reg, int32_t count);

    // The last failed transfer in words: no connection (and why), no answer, the Modbus
    // exception, or a register the map names and the gateway lacks.
    QString FailureReason() const;

private:
    TPCBSetupModel &m_;
    std::unique_ptr<TGwTransport> transport_;
    std::unique_ptr<TGwTransport> realTransport_; // kept while a virtual unit answers
    std::unique_ptr<TGwRunner> runner_;
    QString host_;
    int port_ = 502;
    int32_t lastFailReg_ = 0; // the register of the last failed try, and its reply
    TGwReply lastFail_;
};
