import { Forward, MessageSquareText, PenLine, Reply, Sparkles } from 'lucide-react';
import { t } from '../i18n';
import { startReply } from '../mailbox/actions/navigation';
import { allowsReply, forwardMail, isDraftIn, resumeDraft } from '../mailbox/actions/writing';
import type { Line } from '../mailbox/model/lines';
import { rowKey } from '../mailbox/model/mail';
import { useMailbox } from '../mailbox/state';
import { Button, IconButton } from '../ui';

function ReplyButtons({ line }: { line: Line }) {
  const draft = useMailbox(({ replyDrafts }) => replyDrafts.get(rowKey(line.lead)));
  if (draft) {
    return (
      <>
        <Button variant="primary" icon={PenLine} onClick={() => startReply(line, 'manual')}>
          {t('drafts.resume')}
        </Button>
        <span className="pv-hint pv-ellipsis">{draft.body}</span>
      </>
    );
  }
  return (
    <>
      <Button variant="primary" icon={Sparkles} title={t('reply.withAiHint')} onClick={() => startReply(line, 'ai')}>
        {t('reply.withAi')}
      </Button>
      <Button icon={Reply} onClick={() => startReply(line, 'manual')}>
        {t('reply.writeMyself')}
      </Button>
      <IconButton icon={MessageSquareText} label={t('reply.withBrief')} onClick={() => startReply(line, 'instruct')} />
    </>
  );
}

export function ReplyBar({ line }: { line: Line }) {
  const view = useMailbox((state) => state.view);
  return (
    <div className="reply-bar pv-row">
      {allowsReply(view) && <ReplyButtons line={line} />}
      {isDraftIn(view, line.lead) && (
        <Button variant="primary" icon={PenLine} onClick={() => resumeDraft(line.lead)}>
          {t('compose.resume')}
        </Button>
      )}
      <span className="pv-grow" />
      {allowsReply(view) ? (
        <IconButton icon={Forward} label={t('compose.forward')} onClick={() => forwardMail(line.lead)} />
      ) : (
        <Button icon={Forward} onClick={() => forwardMail(line.lead)}>
          {t('compose.forward')}
        </Button>
      )}
    </div>
  );
}
