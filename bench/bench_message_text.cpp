// Message text cost for one page of 20 messages as the timeline builds it: the HTML check, the
// clean-up of e-mail bodies, the markup pass and the rich text the bubble shows. Prints the
// median per page over many runs.
#include "TestSupport.h"
#include "components/WhatsAppText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

namespace {
// The same 20 texts every run, so runs are comparable: plain chat lines, markup marks (*, _, ~,
// ```), links, multi-line text, emoji and one full HTML e-mail body with entities and a quoted
// reply.
QStringList page() {
    return {
        QStringLiteral("Hi, I was charged twice for my January invoice."),
        QStringLiteral("Conversation was assigned to Alice Agent by Automation System"),
        QStringLiteral("Sorry about that! Could you send a screenshot of the charge?"),
        QStringLiteral("Here is the corrected invoice."),
        QStringLiteral("Refund of 49 EUR issued in Stripe, ref re_3Qx…"),
        QStringLiteral("Alice Agent added billing, vip"),
        QStringLiteral("Thanks, got it!"),
        QStringLiteral("You're welcome, Maria!"),
        QStringLiteral("Olá *Maria*, seu pedido _#4512_ foi ~cancelado~ *reenviado* hoje."),
        QStringLiteral("Acompanhe em https://rastreio.correios.test/objeto/BR123456789BR?utm_source=chat."),
        QStringLiteral(
            "Código de desconto: ```QAV-2025-VOLTA``` válido até sexta (veja www.qav.com.br/promo)."),
        QStringLiteral(
            "Bom dia!\nPreciso de ajuda com a nota fiscal.\nO CNPJ está errado: 12.345.678/0001-90"),
        QStringLiteral(
            "<html><head><style>p{margin:0}</style></head><body><div dir=\"ltr\">Olá equipe,</div>"
            "<div><br></div><div>Segue em anexo o <b>comprovante</b> do pagamento de R$&nbsp;1.250,00"
            " referente &agrave; fatura 2025/01.</div><ul><li>Boleto pago em 10/01</li><li>Banco: Ita&uacute;"
            "</li></ul><p>Qualquer d&uacute;vida, estou &agrave; disposi&ccedil;&atilde;o.</p><p>Att.,<br>"
            "Jo&atilde;o Silva<br>Financeiro &mdash; ACME Ltda.<br><a href=\"https://acme.test\">"
            "https://acme.test</a></p><div class=\"gmail_quote\">Em qua., 8 de jan. "
            "&lt;suporte@qav.com.br&gt;"
            " escreveu:<blockquote>Prezado cliente, sua fatura est&aacute; dispon&iacute;vel.</blockquote>"
            "</div></body></html>"),
        QStringLiteral("Obrigado! 😀"),
        QStringLiteral("Já reiniciei o roteador 3 vezes e nada :( a luz *LOS* fica vermelha"),
        QStringLiteral("Pode me mandar o número do protocolo?"),
        QStringLiteral("Protocolo 2025010800123, prazo de 5 dias úteis."),
        QStringLiteral("Segue o link do manual: https://docs.qav.test/manual_v2.pdf, página 12."),
        QStringLiteral("_Mensagem automática:_ nosso horário é de 8h às 18h."),
        QStringLiteral("ok"),
    };
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList texts = page();
    // Every result's length is added here and printed as the checksum, so the rendered output is
    // used and a run that produced different text shows as a different number.
    qsizetype sink = 0;
    QList<double> perPage;
    // 400 runs of the whole page; each entry is one page's time in milliseconds (nanoseconds /
    // 1e6, so 1,500,000 ns is 1.5 ms).
    for (int run = 0; run < 400; ++run) {
        QElapsedTimer t;
        t.start();
        // Each message goes through render and then toRichText, and both are timed together as one
        // message's cost.
        for (const QString &text : texts)
            sink += WhatsAppText::toRichText(WhatsAppText::render(text)).size();
        perPage << t.nsecsElapsed() / 1e6;
    }
    // Drop the warm-up (first use compiles the patterns).
    perPage.remove(0, 20);
    // Median of the 380 runs left (400 minus the 20 dropped), with three decimals; the 2 ms goal
    // is only printed, never checked.
    out << "message text, 20-message page (cleanHtml + parse + rich text): median "
        << QString::number(TestSupport::median(perPage), 'f', 3)
        << " ms per page (goal for parse + layout: 2 ms)\n";
    out << "checksum " << sink << "\n";
    // Always exits 0: the time is a report, not a pass or fail.
    return 0;
}
