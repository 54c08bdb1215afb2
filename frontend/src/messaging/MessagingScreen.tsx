import { Send } from 'lucide-react';
import { useEffect } from 'react';
import { api } from '../bridge';
import { t } from '../i18n';
import { Button, Card, DoneChip, ErrorLine, notify, Page, useFocusKeeper, useTask } from '../ui';
import { ManualLinkCard, QuickLinkCard, StartBotCard, TelegramMark } from './LinkCards';
import { reloadStatus, useTelegram } from './linking';
import './messaging.css';

function LinkedCard() {
  const { busy, error, run } = useTask();
  const test = () => api.telegramTest().then(() => notify(t('telegram.tested')));
  return (
    <Card
      mark={<TelegramMark />}
      title="Telegram"
      lead={t('telegram.linkedLead')}
      action={<DoneChip label={t('telegram.linked')} />}
    >
      <div className="pv-row">
        <Button icon={Send} busy={busy} onClick={() => run(test)}>
          {t('telegram.test')}
        </Button>
        <Button variant="quiet" disabled={busy} onClick={() => run(() => api.telegramUnlink().finally(reloadStatus))}>
          {t('telegram.unlink')}
        </Button>
      </div>
      <ErrorLine error={error} />
    </Card>
  );
}

/** Settings that do not read tell nothing of a link, and take none; the bot's access can still be taken back. */
function UnreadableCard({ why }: { why: string }) {
  const { busy, error, run } = useTask();
  const unlink = () => api.telegramUnlink().then(() => notify(t('telegram.unlinked')));
  return (
    <Card mark={<TelegramMark />} title="Telegram" lead={t('telegram.unreadable')}>
      <p className="pv-hint">{why}</p>
      <div className="pv-row">
        <Button busy={busy} onClick={() => run(unlink)}>
          {t('telegram.unlink')}
        </Button>
      </div>
      <ErrorLine error={error} />
    </Card>
  );
}

function Telegram() {
  const { status, bot } = useTelegram();
  if (!status) return null;
  if (status.unreadable) return <UnreadableCard why={status.unreadable} />;
  const { quick_pairing, start_code } = status.telegram;
  if (status.settings.telegram_chat) return <LinkedCard />;
  if (bot) return <StartBotCard bot={bot} startCode={start_code} />;
  return (
    <>
      {quick_pairing && <QuickLinkCard />}
      <ManualLinkCard onlyWay={!quick_pairing} />
      {!quick_pairing && <p className="pv-hint">{t('telegram.noRelay')}</p>}
    </>
  );
}

export function MessagingScreen() {
  const error = useTelegram((telegram) => telegram.error);
  useEffect(() => void reloadStatus(), []);
  // Each step of a link puts other cards in place of the one whose button had the focus: the screen's heading takes
  // it, from where Tab reaches the new card, rather than the page.
  const stage = useTelegram(({ status, bot }) => status && (status.settings.telegram_chat ? 'linked' : !!bot));
  const { element: heading, keepFocus } = useFocusKeeper<HTMLHeadingElement>();
  useEffect(keepFocus, [stage]);
  return (
    <Page title={t('messaging.title')} lead={t('messaging.lead')} heading={heading}>
      <Telegram />
      <ErrorLine error={error} />
      <p className="pv-hint">{t('telegram.privacy')}</p>
    </Page>
  );
}
