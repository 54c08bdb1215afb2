import { Image, LayoutTemplate, MailMinus, Text } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { api, type MailRow, type MessageContent } from '../bridge';
import { t } from '../i18n';
import { errorText } from '../lib/errors';
import { firstChars } from '../lib/text';
import { INBOX, readableText } from '../mailbox/model/mail';
import { Banner, Button, HtmlFrame, Loading, openLink } from '../ui';
import { Attachments } from './Attachments';
import { guardLinks } from './frameLinks';
import { unsubscribeAddress } from './links';
import { mailHtmlDocument } from './mailDocument';

const LONGEST_TEXT = 12_000;

/** The mail comes first without its remote images, which are slow; they follow if they are allowed. */
function useContent({ email, folder = INBOX, uid }: MailRow, imagesAllowed: boolean) {
  const [content, setContent] = useState<MessageContent | null>(null);
  const [error, setError] = useState<string | null>(null);
  const images = imagesAllowed && !!content?.remote_images;

  useEffect(() => {
    if (content && !images) return;
    let current = true;
    api.messageContent(email.account_id, folder, uid, images).then(
      (loaded) => current && setContent(loaded),
      (failure) => current && setError(errorText(failure)),
    );
    return () => void (current = false);
  }, [images]);

  return { content, error };
}

function MailFrame({ html, spam }: { html: string; spam: boolean }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const source = useMemo(() => mailHtmlDocument(html), [html]);
  // Before the frame is given its document, so that no click on it can come first.
  useLayoutEffect(() => guardLinks(frame.current!, spam), [spam]);
  return <HtmlFrame ref={frame} links title={t('reader.mail')} html={source} />;
}

/** Must be keyed by its row. */
export function MessageBody({ row, spam }: { row: MailRow; spam: boolean }) {
  const [imagesAsked, setImagesAsked] = useState(false);
  const [asText, setAsText] = useState(false);
  const { content, error } = useContent(row, !spam || imagesAsked);
  const unsubscribe = spam ? undefined : unsubscribeAddress(row.email);
  const html = content?.html;

  return (
    <div className="message-body">
      {content?.remote_images && spam && !imagesAsked && (
        <Banner
          tone="warning"
          actions={
            <Button small icon={Image} onClick={() => setImagesAsked(true)}>
              {t('reader.showImages')}
            </Button>
          }
        >
          {t('reader.imagesSpam')}
        </Banner>
      )}
      {error && !content && (
        <Banner tone="warning">
          {row.email.has_attachments ? t('reader.offline') : t('reader.previewOnly', { e: error })}
        </Banner>
      )}
      {content && content.attachments.length > 0 && <Attachments row={row} attachments={content.attachments} />}

      {html && !asText ? (
        <MailFrame html={html} spam={spam} />
      ) : (
        <pre className="message-text" aria-busy={!content && !error}>
          {firstChars(readableText(row.email), LONGEST_TEXT)}
        </pre>
      )}
      {!content && !error && row.email.has_attachments && <Loading label={t('reader.loadingAttachments')} />}

      <div className="pv-row pv-wrap message-tools">
        {html && (
          <Button small variant="quiet" icon={asText ? LayoutTemplate : Text} onClick={() => setAsText(!asText)}>
            {t(asText ? 'reader.showFormatted' : 'reader.showText')}
          </Button>
        )}
        {unsubscribe && (
          <Button small variant="quiet" icon={MailMinus} title={unsubscribe} onClick={() => openLink(unsubscribe)}>
            {t('reader.unsubscribe')}
          </Button>
        )}
      </div>
    </div>
  );
}
