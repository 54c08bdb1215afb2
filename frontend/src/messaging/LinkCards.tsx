import { ExternalLink, KeyRound } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { t } from '../i18n';
import {
  BrandMark,
  Button,
  Card,
  CopyBlock,
  ErrorLine,
  Field,
  Form,
  openLink,
  TextInput,
  useInterval,
  Waiting,
} from '../ui';
import { BRANDS } from '../ui/brands';
import { botLink, checkPairing, linkToken, startPairing, useTelegram, webClientLink } from './linking';
import { QrCode } from './QrCode';

const PAIRING_CHECK_MS = 2000;
const BOT_FATHER = 'BotFather';

export const TelegramMark = () => <BrandMark brand={BRANDS.telegram} />;

function OpenButton({ url, children }: { url: string; children: ReactNode }) {
  return (
    <Button icon={ExternalLink} onClick={() => openLink(url)}>
      {children}
    </Button>
  );
}

/** The last step of both ways: the user writes to the new bot. */
export function StartBotCard({ bot, startCode }: { bot: string; startCode: string | null }) {
  return (
    <Card mark={<TelegramMark />} title={t('telegram.startTitle', { bot })} lead={t('telegram.startLead')}>
      <div className="telegram-ways">
        <QrCode text={botLink(bot, startCode)} label={t('telegram.qrBot', { bot })} />
        <div className="pv-stack">
          <p>{t('telegram.startHow')}</p>
          <OpenButton url={webClientLink(bot, startCode)}>{t('telegram.openBotPc', { bot })}</OpenButton>
          {startCode && (
            <>
              <p className="pv-muted">{t('telegram.startByHand')}</p>
              <CopyBlock text={`/start ${startCode}`} />
            </>
          )}
          <Waiting label={t('telegram.waiting')} />
        </div>
      </div>
    </Card>
  );
}

export function QuickLinkCard() {
  const { quickLink: link, quickError } = useTelegram();
  useEffect(() => void startPairing(), []);
  useInterval(checkPairing, link ? PAIRING_CHECK_MS : null);
  return (
    <Card mark={<TelegramMark />} title={t('telegram.quickTitle')} lead={t('telegram.lead')}>
      {link && (
        <div className="telegram-ways">
          <QrCode text={link} label={t('telegram.quickQr')} />
          <div className="pv-stack">
            <ol className="pv-steps">
              <li>{t('telegram.quick1')}</li>
              <li>{t('telegram.quick2')}</li>
              <li>{t('telegram.quick3')}</li>
            </ol>
            <OpenButton url={link}>{t('telegram.quickPc')}</OpenButton>
            <Waiting label={t('telegram.quickWaiting')} />
          </div>
        </div>
      )}
      <ErrorLine error={quickError} />
    </Card>
  );
}

export function ManualLinkCard({ onlyWay }: { onlyWay: boolean }) {
  const { linkingToken, token } = useTelegram();
  const setToken = (typed: string) => useTelegram.setState({ token: typed });
  return (
    <Card
      icon={KeyRound}
      mark={onlyWay ? <TelegramMark /> : undefined}
      title={t(onlyWay ? 'telegram.quickTitle' : 'telegram.manualTitle')}
      lead={t(onlyWay ? 'telegram.lead' : 'telegram.manualLead')}
    >
      <div className="telegram-ways">
        <ol className="pv-steps pv-grow">
          <li className="pv-stack">
            {t('telegram.s1')}
            <OpenButton url={webClientLink(BOT_FATHER)}>{t('telegram.openBotPc', { bot: BOT_FATHER })}</OpenButton>
          </li>
          <li>{t('telegram.s2')}</li>
          <li>{t('telegram.s3')}</li>
        </ol>
        <QrCode text={botLink(BOT_FATHER)} label={t('telegram.qrBot', { bot: BOT_FATHER })} size={120} />
      </div>
      <Form onSubmit={() => linkToken(token)}>
        <Field
          label={t('telegram.token')}
          hint={t('telegram.tokenHint')}
          action={
            <Button type="submit" variant="primary" busy={linkingToken} disabled={!token.trim()}>
              {t(linkingToken ? 'telegram.checking' : 'telegram.link')}
            </Button>
          }
        >
          <TextInput type="password" autoComplete="off" placeholder="123456789:AA…" value={token} onChange={setToken} />
        </Field>
      </Form>
    </Card>
  );
}
